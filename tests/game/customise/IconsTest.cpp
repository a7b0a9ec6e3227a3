// The catalogue's icons: every "icons/…" name (and every coin) has a picture named after the
// item's data, drawn by the game program under a virtual X server into the cache folder, once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/platform/Platform.h"
#include "engine/window/Png.h"
#include "game/board/Catalogue.h"
#include "game/customise/Icons.h"
#include "support/World.h"

namespace {

using namespace com::quennerbolt::morvantis;
namespace fs = std::filesystem;

std::set<std::string> CatalogueIconNames(const Catalogue& c) {
  std::set<std::string> names;
  for (const auto& b : c.boardItems) names.insert(b->productIcon);
  for (const auto& n : c.nailItems) names.insert(n->productIcon);
  for (const auto& f : c.formationItems) names.insert(f->productIcon);
  names.erase("");
  return names;
}

}  // namespace

TEST(Icons, EveryCatalogueIconHasAFileNamedAfterItsItemsData) {
  auto cat = Catalogue::Load();
  auto jobs = customise::IconJobs(*cat);
  std::set<std::string> files;
  for (const auto& j : jobs) {
    EXPECT_EQ(j.file.rfind(customise::IconCacheFolder() + "/", 0), 0u) << j.file;
    files.insert(j.file);
  }
  EXPECT_EQ(files.size(), jobs.size()) << "two items share a picture";
  for (const auto& name : CatalogueIconNames(*cat))
    EXPECT_NE(customise::IconFile(*cat, name), "") << name;
  EXPECT_EQ(jobs.size(), CatalogueIconNames(*cat).size() + cat->coins->list.size());

  // Another look for one board gives that board a new picture and leaves the others as they were.
  auto changed = std::make_shared<Catalogue>(*cat);
  auto board = std::make_shared<BoardItem>(*cat->boardItems[0]);
  auto surface = std::make_shared<SurfaceMaterial>(*board->fieldMaterial);
  surface->color.r = 1 - surface->color.r;
  board->fieldMaterial = surface;
  changed->boardItems[0] = board;
  const std::string first = cat->boardItems[0]->productIcon,
                    second = cat->boardItems[1]->productIcon;
  EXPECT_NE(customise::IconFile(*changed, first), customise::IconFile(*cat, first));
  EXPECT_EQ(customise::IconFile(*changed, second), customise::IconFile(*cat, second));
  EXPECT_EQ(customise::IconFile(*Catalogue::Load(), first), customise::IconFile(*cat, first));
}

TEST(Icons, TheGameDrawsEachPictureOnceIntoTheCacheFolder) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  testing_support::TempDir cache, data;
  auto run = [&] {
    // Under the sanitizers the X and D-Bus libraries leak at exit and the GL driver runs threads
    // the thread sanitizer cannot see into: not ours.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=suppressions='" +
                          std::string(MORVANTIS_SOURCE_DIR) + "/tests/tsan-gl-driver.supp' " +
                          "XDG_CACHE_HOME='" + cache.path() + "' timeout 120 xvfb-run -a -n " +
                          std::to_string(200 + ::getpid() % 700) + " -s '-screen 0 1280x720x24' " +
                          MORVANTIS_BIN_DIR + "/morvantis --data-dir '" + data.path() +
                          "' --screenshot '" + data.path() + "/shot.png' --screenshot-after 0.2" +
                          " >/dev/null 2>&1";
    return std::system(command.c_str());
  };
  ASSERT_EQ(run(), 0);
  // The folder the test process computes is the one the game used.
  const std::string name = engine::Platform::ApplicationName();
  engine::Platform::SetApplication("morvantis", engine::Platform::Version());
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  auto jobs = customise::IconJobs(*Catalogue::Load());
  unsetenv("XDG_CACHE_HOME");
  engine::Platform::SetApplication(name, engine::Platform::Version());
  std::map<std::string, fs::file_time_type> written;
  for (const auto& j : jobs) {
    SCOPED_TRACE(j.icon);
    ASSERT_TRUE(fs::exists(j.file)) << j.file;
    written[j.file] = fs::last_write_time(j.file);
    auto image = engine::png::Read(j.file);
    EXPECT_EQ(image.width, customise::kIconWidth);
    EXPECT_GT(image.height, 100);
    // A picture, not a blank: the item stands out from the background in many pixels.
    const uint8_t* p = image.pixels.data();
    int differing = 0;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += static_cast<size_t>(image.channels))
      differing +=
          std::abs(p[i] - p[0]) + std::abs(p[i + 1] - p[1]) + std::abs(p[i + 2] - p[2]) > 60;
    EXPECT_GT(differing, image.width * image.height / 50);
  }
  // A second start finds them all and draws none again.
  ASSERT_EQ(run(), 0);
  for (const auto& [file, time] : written) EXPECT_EQ(fs::last_write_time(file), time) << file;
}
