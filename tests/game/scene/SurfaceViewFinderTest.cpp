// The finder gives a view to every surface built after the scene was dressed (a new formation's
// nails), looking again only when components came or went.
#include <gtest/gtest.h>

#include "game/board/Catalogue.h"
#include "game/board/SurfaceRenderer.h"
#include "game/scene/MainGameSceneLook.h"
#include "support/World.h"

using namespace com::quennerbolt::morvantis;

namespace {

TEST(SurfaceViewFinder, ViewsSurfacesBuiltAnyFrameLater) {
  testing_support::World world;
  auto catalogue = Catalogue::Load();
  engine::Scene& s = world.scene();
  s.CreateObject("finder")->AddComponent<SurfaceViewFinder>();
  auto add = [&](const char* name) {
    auto* surface = s.CreateObject(name)->AddComponent<SurfaceRenderer>();
    surface->material = catalogue->boardItems[0]->sticksMaterial;
    return surface;
  };
  auto* first = add("first");
  world.Frames(3);
  ASSERT_NE(first->GetComponent<SurfaceView>(), nullptr);
  EXPECT_EQ(first->gameObject().GetComponents<SurfaceView>().size(),
            1u);  // one view, however many looks
  auto* later = add("later");
  auto* hidden = add("hidden");
  hidden->gameObject().SetActive(false);
  world.Frame();
  EXPECT_NE(later->GetComponent<SurfaceView>(), nullptr);
  EXPECT_NE(hidden->gameObject().GetComponent<SurfaceView>(), nullptr);
}

}  // namespace
