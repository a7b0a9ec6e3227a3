// The match camera's framing through real frames of computer-vs-computer matches with the match
// display: at the start of every turn and while the player in charge may shoot, the coin and the
// goal being attacked are on screen and clear of the interface, for every view and for landscape,
// 4:3 and portrait windows; the top view frames the whole board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/events/EventQueue.h"
#include "game/board/SurfaceRenderer.h"
#include "game/match/CameraFraming.h"
#include "game/match/MatchCameraController.h"
#include "game/match/MatchController.h"
#include "game/match/MatchHud.h"
#include "game/match/Setting.h"
#include "game/match/TurnPanel.h"
#include "game/scene/MatchScene.h"
#include "support/World.h"

namespace {

namespace m = com::quennerbolt::morvantis;
using engine::Vector3;

struct Window {
  const char* name;
  int width, height;
};

struct FramingWorld {
  FramingWorld(Window window, int view) {
    engine::Platform::SetScreenSize(window.width, window.height);
    m::Setting::Set(m::Setting::MatchTime, 1);
    m::Setting::Set(m::Setting::CameraIndex, view);
    m::scene::MatchSceneOptions options;
    options.demo = true;
    scene = std::make_unique<m::scene::MatchScene>(world.engine(), options);
    hud = m::BuildMatchHud(world.scene(), nullptr, scene->camera);
    scene->match->turnPanel = hud.turnPanel;
    cam = scene->camera->gameObject().AddComponent<engine::Camera>();
    cam->fieldOfView = 45;  // as the game's window
    cam->nearClipPlane = 0.1f;
    scene->camera->cam = cam;
    auto* root = hud.root;
    scene->camera->interfaceRects = [root] {
      return m::CollectInterfaceRects(*root, m::PlayScreenWidgets());
    };
    scene->camera->UpdateCamera(true);
  }
  ~FramingWorld() {
    scene.reset();
    engine::Platform::SetScreenSize(1280, 720);
  }
  m::MatchController& mc() { return *scene->match; }

  // Where a world point falls on the screen; why it is not clear, or empty when it is.
  std::string Problem(const Vector3& p) {
    const Vector3 s = cam->WorldToScreenPoint(p);
    const float w = static_cast<float>(engine::Platform::ScreenWidth());
    const float h = static_cast<float>(engine::Platform::ScreenHeight());
    if (s.z <= 0) return "behind the camera";
    if (s.x < 0 || s.x > w || s.y < 0 || s.y > h)
      return "off screen at " + std::to_string(s.x) + "," + std::to_string(s.y);
    for (const auto& r : m::CollectInterfaceRects(*hud.root, m::PlayScreenWidgets()))
      if (r.Contains({s.x, s.y}))
        return "under the interface at " + std::to_string(s.x) + "," + std::to_string(s.y);
    return {};
  }
  // The coin and the corners of the goal the player in charge attacks.
  std::vector<Vector3> Watched() {
    std::vector<Vector3> points{mc().CurrentCoin()->transform().position()};
    auto* goal =
        scene->environment->Field->GoalColliders[mc().MatchState()->CurrentPlayer().Slot()];
    for (auto* c : goal->gameObject().GetComponents<engine::Collider>()) {
      const engine::Bounds b = c->bounds();
      for (int i = 0; i < 8; ++i)
        points.push_back({i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                          i & 4 ? b.max().z : b.min().z});
    }
    return points;
  }

  testing_support::World world{0.02f};
  std::unique_ptr<m::scene::MatchScene> scene;
  m::MatchHud hud;
  engine::Camera* cam = nullptr;
};

const Window kWindows[] = {{"16:9", 1280, 720}, {"4:3", 1024, 768}, {"portrait", 540, 960}};

TEST(CameraFraming, CoinAndAttackedGoalStayClearAtEveryTurnStartAndWhileAiming) {
  for (const Window& window : kWindows) {
    for (int view = 0; view < 5; ++view) {
      SCOPED_TRACE(std::string(window.name) + ", view " + std::to_string(view));
      FramingWorld w(window, view);
      w.mc().PlayerCount = 1;
      w.mc().Mode = m::MatchMode::Match;
      w.mc().StartGame(false);
      int turns = 0, framesChecked = 0, failures = 0;
      auto previous = w.mc().turnController;
      w.world.RunUntil(
          [&] {
            // Every frame's records delivered before the next frame: the same match every run.
            w.scene->bus->WaitUntilIdle();
            const auto phase = w.mc().turnController;
            // The turn announcement never covers the coin.
            if (w.hud.turnPanel->gameObject().activeInHierarchy()) {
              const Vector3 c =
                  w.cam->WorldToScreenPoint(w.mc().CurrentCoin()->transform().position());
              const auto banner =
                  w.hud.turnPanel->GetComponent<engine::ui::RectTransform>()->screenRect();
              if (banner.Contains({c.x, c.y}) && failures++ < 3)
                ADD_FAILURE() << "turn " << turns << ": the turn panel covers the coin at " << c.x
                              << "," << c.y << " (banner " << banner.x << "," << banner.y << " "
                              << banner.width << "x" << banner.height << ", phase "
                              << static_cast<int>(phase) << ")";
            }
            if (phase == m::TurnController::Playing) {
              if (previous != m::TurnController::Playing) ++turns;
              ++framesChecked;
              for (const Vector3& p : w.Watched()) {
                std::string problem = w.Problem(p);
                if (!problem.empty() && failures++ < 3)
                  ADD_FAILURE() << "turn " << turns << ": point " << p.x << "," << p.y << "," << p.z
                                << " " << problem;
              }
            }
            previous = phase;
            return turns >= 6 || phase == m::TurnController::Ended;
          },
          60);
      EXPECT_GE(turns, 6);
      EXPECT_GT(framesChecked, 0);
    }
  }
}

TEST(CameraFraming, TopViewFramesTheWholeBoardAlongTheWindowsLongerSide) {
  for (const Window& window : kWindows) {
    SCOPED_TRACE(window.name);
    FramingWorld w(window, 4);
    ASSERT_TRUE(w.scene->camera->CurrentTemplate().ortho);
    w.world.Frames(3);
    // Every corner of the board's rails and goal boxes on screen and clear of the interface.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (float x : {-4.9f, 4.9f})
      for (float z : {-8.6f, 8.6f}) {
        const Vector3 corner{x, 0.5f, z};
        EXPECT_EQ(w.Problem(corner), "") << x << "," << z;
        const Vector3 s = w.cam->WorldToScreenPoint(corner);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
      }
    // The board fills the window's longer side (not a narrow strip in the middle).
    const float along = window.width >= window.height ? (maxX - minX) / window.width
                                                      : (maxY - minY) / window.height;
    EXPECT_GT(along, 0.6f);
  }
}

}  // namespace

namespace {

// A rail standing between the camera and the coin fades to see-through and comes back once the
// coin is in the clear; the rails elsewhere stay solid.
TEST(CameraFraming, RailsBetweenTheCameraAndTheCoinFade) {
  FramingWorld w(kWindows[0], 0);  // the low view behind the coin
  w.mc().PlayerCount = 2;
  w.mc().Mode = m::MatchMode::Match;
  w.mc().StartGame(false);
  auto surface = [&](const char* name) {
    return w.world.scene().Find(name)->GetComponent<m::SurfaceRenderer>();
  };
  ASSERT_TRUE(
      w.world.RunUntil([&] { return w.mc().turnController == m::TurnController::Playing; }, 3));
  // Player 0 attacks the +z goal: the camera stands behind a coin close to the near end rail.
  w.mc().CurrentCoin()->Controller->SetPosition({2.5f, 0.05f, -6.5f});
  w.world.RunFor(1.5f);
  EXPECT_FLOAT_EQ(surface("EndNearRight")->opacity, w.scene->camera->fadedOpacity);
  EXPECT_FLOAT_EQ(surface("WallLeft")->opacity, 1.0f);
  EXPECT_FLOAT_EQ(surface("EndFarRight")->opacity, 1.0f);
  w.mc().CurrentCoin()->Controller->SetPosition({0, 0.05f, 0});
  w.world.RunFor(1.5f);
  EXPECT_FLOAT_EQ(surface("EndNearRight")->opacity, 1.0f);
}

}  // namespace
