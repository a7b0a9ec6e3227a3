/*
 * Checks that TextureCache stores a made picture on disk under its key and reads it back instead
 * of calling the maker again. A counter in the maker shows whether a picture was made or loaded.
 * Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/TextureCache.h"
#include "support/World.h"

using namespace engine;

namespace {
// The cache's folder is a static setting that outlives a test. The destructor resets it before
// `dir` is destroyed, because members go after the destructor's body has run.
struct CacheFolder {
  testing_support::TempDir dir;
  CacheFolder() { TextureCache::SetFolder(dir.path()); }
  ~CacheFolder() { TextureCache::SetFolder(""); }
};

// Counts the call, then sets the name, wrap mode and colour space, so the reading test can tell
// whether these are stored along with the pixels.
std::shared_ptr<Texture> Made(int* calls, Color c) {
  ++*calls;
  auto t = Texture::Painted(32, c, 0.1f, 7);
  t->name = "painted";
  t->wrap = TextureWrap::Clamp;
  t->srgb = false;
  return t;
}
}  // namespace

TEST(TextureCache, KeepsAPictureBetweenRunsByItsInputs) {
  CacheFolder folder;
  int calls = 0;
  auto first = TextureCache::Get("paint red", [&] { return Made(&calls, Color(1, 0, 0, 1)); });
  auto again = TextureCache::Get("paint red", [&] { return Made(&calls, Color(1, 0, 0, 1)); });
  EXPECT_EQ(calls, 1);
  ASSERT_NE(first, again);  // read back, not the same object
  EXPECT_EQ(again->pixels(), first->pixels());
  EXPECT_EQ(again->width(), 32);
  EXPECT_EQ(again->name, "painted");
  EXPECT_EQ(again->wrap, TextureWrap::Clamp);
  EXPECT_FALSE(again->srgb);
  // Other inputs, another picture.
  auto blue = TextureCache::Get("paint blue", [&] { return Made(&calls, Color(0, 0, 1, 1)); });
  EXPECT_EQ(calls, 2);
  EXPECT_NE(blue->pixels(), first->pixels());
}

TEST(TextureCache, DamagedFilesAndAnOffCacheMakeThePictureAgain) {
  CacheFolder folder;
  int calls = 0;
  auto made = TextureCache::Get("paint", [&] { return Made(&calls, Color(0, 1, 0, 1)); });
  // Cut every cached file short: the picture is made again, and stored whole again.
  for (auto& f : std::filesystem::recursive_directory_iterator(folder.dir.path()))
    if (f.is_regular_file()) std::filesystem::resize_file(f.path(), 40);
  auto remade = TextureCache::Get("paint", [&] { return Made(&calls, Color(0, 1, 0, 1)); });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(remade->pixels(), made->pixels());
  // The count stays at 2, which shows that the remade picture replaced the cut file.
  TextureCache::Get("paint", [&] { return Made(&calls, Color(0, 1, 0, 1)); });
  EXPECT_EQ(calls, 2);

  // A good file is there by now, yet with the cache off the maker must run. The setting is static
  // too, so it is switched back before the check.
  TextureCache::SetEnabled(false);
  TextureCache::Get("paint", [&] { return Made(&calls, Color(0, 1, 0, 1)); });
  TextureCache::SetEnabled(true);
  EXPECT_EQ(calls, 3);
}
