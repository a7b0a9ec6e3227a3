#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/render/FrameChange.h"
#include "support/World.h"

using namespace engine;

namespace {
// A small scene: a board-sized box seen from above and behind, a coin-sized one on it, a sun.
class FrameChange : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetScreenSize(1280, 720);
    auto* camGo = world.scene().CreateObject("cam");
    camGo->transform().SetPosition({0, 8, -10});
    camGo->transform().LookAt({0, 0, 0});
    cam = camGo->AddComponent<Camera>();
    board = Box("board", {9, 0.2f, 14}, {0, 0, 0});
    coin = Box("coin", {0.5f, 0.04f, 0.5f}, {1, 0.12f, 2});
    auto* sunGo = world.scene().CreateObject("sun");
    sunGo->transform().SetRotation(math::LookRotation(glm::normalize(Vector3(0.3f, -1, 0.2f))));
    sun = sunGo->AddComponent<Light>();
    texture = std::make_shared<Texture>(4, 4);
    coin->material().SetMainTexture(texture);
  }
  MeshRenderer* Box(const std::string& name, Vector3 size, Vector3 at) {
    auto* go = world.scene().CreateObject(name);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Box(size);
    r->SetSharedMaterial(Material::Lit(Color(0.8f, 0.6f, 0.4f, 1)));
    return r;
  }
  bool Changed() {
    bool c = tracker.Changed({board, coin}, sun, {cam}, glm::ivec4(640, 360, 1280, 720), 0.5f);
    if (c) tracker.Accept();
    return c;
  }
  // Screen pixels the coin's centre moves when the camera moves by `d`.
  float PixelsMoved(Vector3 d) {
    Vector3 before = cam->WorldToScreenPoint(coin->transform().position());
    cam->transform().SetPosition(cam->transform().position() + d);
    Vector3 after = cam->WorldToScreenPoint(coin->transform().position());
    cam->transform().SetPosition(cam->transform().position() - d);
    return glm::length(Vector2(after - before));
  }

  testing_support::World world;
  Camera* cam = nullptr;
  MeshRenderer* board = nullptr;
  MeshRenderer* coin = nullptr;
  Light* sun = nullptr;
  std::shared_ptr<Texture> texture;
  FrameChangeTracker tracker;
};
}  // namespace

TEST_F(FrameChange, EveryKindOfChangeForcesARedrawAndStillnessDoesNot) {
  EXPECT_TRUE(Changed());  // nothing drawn yet
  EXPECT_FALSE(Changed());
  EXPECT_FALSE(Changed());

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"object moved",
       [&] { coin->transform().SetPosition(coin->transform().position() + Vector3(0.01f, 0, 0)); }},
      {"object turned", [&] { coin->transform().SetRotation(math::Euler(0, 3, 0)); }},
      {"material colour", [&] { coin->material().SetColor(Color(1, 0, 0, 1)); }},
      {"material field", [&] { coin->material().blend = BlendMode::Transparent; }},
      {"texture pixels",
       [&] {
         texture->SetPixel(0, 0, Color(0, 0, 1, 1));
         texture->MarkChanged();
       }},
      {"mesh rebuilt",
       [&] {
         coin->mesh = Mesh::Box({0.5f, 0.05f, 0.5f});
       }},
      {"object hidden", [&] { coin->SetEnabled(false); }},
      {"shadow switch", [&] { board->receiveShadows = false; }},
      {"light colour", [&] { sun->color = Color(1, 0.5f, 0.5f, 1); }},
      {"light turned",
       [&] { sun->transform().SetRotation(math::LookRotation(Vector3(0, -1, 0))); }},
      {"ambient light", [&] { RenderSettings::ambientIntensity += 0.1f; }},
      {"background", [&] { cam->backgroundColor = Color(0, 0, 0, 1); }},
      {"camera moved visibly",
       [&] { cam->transform().SetPosition(cam->transform().position() + Vector3(0.05f, 0, 0)); }},
      {"field of view", [&] { cam->fieldOfView += 1; }},
  };
  for (const Case& c : cases) {
    c.change();
    std::vector<MeshRenderer*> drawn;
    for (auto* r : {board, coin})
      if (r->isActiveAndEnabled()) drawn.push_back(r);
    bool changed = tracker.Changed(drawn, sun, {cam}, glm::ivec4(640, 360, 1280, 720), 0.5f);
    EXPECT_TRUE(changed) << c.what;
    tracker.Accept();
    EXPECT_FALSE(tracker.Changed(drawn, sun, {cam}, glm::ivec4(640, 360, 1280, 720), 0.5f))
        << c.what;
    tracker.Accept();
  }
  RenderSettings::ambientIntensity -= 0.1f;

  // Setting a property to the value it has is no change.
  coin->SetEnabled(true);
  Changed();
  Color same = coin->material().color();
  coin->material().SetColor(same);
  EXPECT_FALSE(Changed());
  // The window's size.
  EXPECT_TRUE(tracker.Changed({board, coin}, sun, {cam}, glm::ivec4(400, 300, 800, 600), 0.5f));
}

TEST_F(FrameChange, ACameraCreepingBySubPixelStepsRedrawsOnceTheMovementAddsUp) {
  Changed();
  // A step that moves the scene by about a twentieth of a pixel on screen.
  Vector3 unit(0.001f, 0, 0);
  float perUnit = PixelsMoved(unit);
  ASSERT_GT(perUnit, 0);
  Vector3 step = unit * (0.05f / perUnit);
  int redraws = 0, frames = 0;
  for (; frames < 40; ++frames) {
    cam->transform().SetPosition(cam->transform().position() + step);
    if (Changed()) ++redraws;
  }
  // 40 steps of 1/20 px at the coin (the board's near corners move a few times more): the movement
  // is drawn every few frames as it adds up, never on every one.
  EXPECT_GE(redraws, 4);
  EXPECT_LT(redraws, frames / 2);
  // Once the camera stands still, nothing more is drawn.
  EXPECT_FALSE(Changed());
}

TEST_F(FrameChange, OnlyObjectsChangedNamesThemWithTheirBoundsBeforeAndAfter) {
  const glm::ivec4 sizes(640, 360, 1280, 720);
  auto compare = [&](const std::vector<MeshRenderer*>& drawn, Matrix4 light = Matrix4(1)) {
    return tracker.Compare(drawn, sun, {cam}, sizes, 0.5f, light);
  };
  ASSERT_EQ(compare({board, coin}), FrameChangeKind::All);  // nothing drawn yet
  tracker.Accept();
  Bounds before = coin->bounds();
  coin->transform().SetPosition(coin->transform().position() + Vector3(0.5f, 0, 0));
  ASSERT_EQ(compare({board, coin}), FrameChangeKind::Objects);
  ASSERT_EQ(tracker.changes().size(), 1u);
  const RendererChange& c = tracker.changes()[0];
  EXPECT_TRUE(c.hadBefore && c.hasAfter && c.castBefore && c.castAfter);
  EXPECT_EQ(c.before.center, before.center);
  EXPECT_EQ(c.after.center, coin->bounds().center);
  tracker.AcceptObjects();
  EXPECT_EQ(compare({board, coin}), FrameChangeKind::None);

  // A renderer that stops casting, one that goes and comes back.
  coin->castShadows = false;
  ASSERT_EQ(compare({board, coin}), FrameChangeKind::Objects);
  ASSERT_EQ(tracker.changes().size(), 1u);
  EXPECT_TRUE(tracker.changes()[0].castBefore);
  EXPECT_FALSE(tracker.changes()[0].castAfter);
  tracker.AcceptObjects();
  ASSERT_EQ(compare({board}), FrameChangeKind::Objects);
  ASSERT_EQ(tracker.changes().size(), 1u);
  EXPECT_TRUE(tracker.changes()[0].hadBefore && !tracker.changes()[0].hasAfter);
  tracker.AcceptObjects();
  ASSERT_EQ(compare({board, coin}), FrameChangeKind::Objects);
  EXPECT_TRUE(!tracker.changes()[0].hadBefore && tracker.changes()[0].hasAfter);
  tracker.AcceptObjects();

  // The objects' order decides between equal depths anywhere: a new order redraws everything, as
  // does a new light box.
  EXPECT_EQ(compare({coin, board}), FrameChangeKind::All);
  EXPECT_EQ(compare({board, coin}, Matrix4(2)), FrameChangeKind::All);
  EXPECT_EQ(compare({board, coin}), FrameChangeKind::None);
}

TEST_F(FrameChange, APartialRedrawKeepsTheViewsTheBufferWasDrawnWith) {
  Changed();
  const Matrix4 drawn = tracker.views()[0].viewProj;
  // The camera creeps by a twentieth of a pixel and the coin moves: the buffer still shows the
  // first view, and a partial redraw must draw through it.
  float perUnit = PixelsMoved({0.001f, 0, 0});
  cam->transform().SetPosition(cam->transform().position() +
                               Vector3(0.001f * 0.05f / perUnit, 0, 0));
  coin->transform().SetPosition(coin->transform().position() + Vector3(0.5f, 0, 0));
  ASSERT_EQ(tracker.Compare({board, coin}, sun, {cam}, glm::ivec4(640, 360, 1280, 720), 0.5f),
            FrameChangeKind::Objects);
  tracker.AcceptObjects();
  EXPECT_EQ(tracker.views()[0].viewProj, drawn);
  EXPECT_NE(cam->projectionMatrix() * cam->worldToCameraMatrix(), drawn);
}

// The views' movement is measured in window pixels against the drawn frame (what picks the
// scale of a moving view): none for a still view, another camera or nothing drawn yet.
TEST_F(FrameChange, MovementIsMeasuredAgainstTheDrawnFrameInWindowPixels) {
  tracker.Changed({board, coin}, sun, {cam}, glm::ivec4(640, 360, 1280, 720), 0.5f);
  EXPECT_EQ(tracker.movement(), 0) << "nothing drawn yet";
  tracker.Accept();
  EXPECT_FALSE(Changed());
  EXPECT_EQ(tracker.movement(), 0);

  // A step that moves the coin's centre by about 4 pixels: the board's near corners move more.
  Vector3 unit(0.001f, 0, 0);
  Vector3 step = unit * (4.0f / PixelsMoved(unit));
  cam->transform().SetPosition(cam->transform().position() + step);
  EXPECT_TRUE(Changed());
  EXPECT_GE(tracker.movement(), 3.9f);
  EXPECT_LT(tracker.movement(), 40);
  EXPECT_FALSE(Changed());
  EXPECT_EQ(tracker.movement(), 0);

  // Another camera in the same place is a new view, not a movement.
  auto* otherGo = world.scene().CreateObject("other");
  otherGo->transform().SetPosition(cam->transform().position() + Vector3(3, 0, 0));
  otherGo->transform().LookAt({0, 0, 0});
  auto* other = otherGo->AddComponent<Camera>();
  EXPECT_TRUE(tracker.Changed({board, coin}, sun, {other}, glm::ivec4(640, 360, 1280, 720), 0.5f));
  EXPECT_EQ(tracker.movement(), 0);
}
