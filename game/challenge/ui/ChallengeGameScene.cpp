/*
 * Ties the challenge mode to its screens and leads the player from the list into a run and back.
 * The constructor builds the mode, dresses it and then wires the screens' callbacks to Play() and
 * ShowList(). When the controller reports the end of a run, RunEnded() follows after a short
 * delay, stores the score and opens the end screen. The members playing, goals and runs carry the
 * state of the run between these steps, and a null playing means that no result is wanted.
 */
#include "game/challenge/ui/ChallengeGameScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "game/board/Catalogue.h"
#include "game/challenge/ChallengeCamera.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeScene.h"
#include "game/challenge/ChallengeScores.h"
#include "game/challenge/ChallengeState.h"
#include "game/challenge/ui/ChallengeScreens.h"
#include "game/controller/ArrowControllerAnimation.h"
#include "game/controller/PointerInputController.h"
#include "game/events/Invoker.h"
#include "game/scene/MainGameSceneLook.h"
#include "game/scene/SoundBank.h"

namespace com::quennerbolt::morvantis::scene {

namespace {

// The look of the smoke puff: grey balls that swell outwards and upwards and fade while the puff
// shows.
class SmokePuffLook : public engine::Behaviour {
 public:
  SmokeExplosion* smoke = nullptr;
  std::vector<engine::MeshRenderer*> puffs;
  // Parallel to puffs: puff i moves along directions[i], so both must grow together.
  std::vector<engine::Vector3> directions;

  void LateUpdate() override {
    if (!smoke || smoke->duration <= 0) return;
    // With a duration of 2 and 0.5 remaining, t is 0.75. A negative rest counts as 0, so t does
    // not pass 1 and the alpha below does not fall under 0.
    float t = 1 - std::max(0.0f, smoke->remaining) / smoke->duration;  // 0 → 1
    for (size_t i = 0; i < puffs.size(); ++i) {
      auto& tr = puffs[i]->transform();
      tr.SetLocalPosition(directions[i] * (0.25f + 0.9f * t) + engine::Vector3{0, 0.6f * t, 0});
      float size = 0.35f + 0.6f * t;
      tr.SetLocalScale({size, size, size});
      puffs[i]->material().SetColor(engine::Color(0.82f, 0.82f, 0.8f, 0.75f * (1 - t)));
    }
  }
};

void DressSmoke(engine::Scene& scene, SmokeExplosion& smoke) {
  auto material = std::make_shared<engine::Material>(engine::ShaderKind::Unlit, "Smoke");
  material->blend = engine::BlendMode::Transparent;
  material->renderQueue = 3000;
  auto mesh = engine::Mesh::Sphere(0.5f, 16, 8);
  auto* look = smoke.gameObject().AddComponent<SmokePuffLook>();
  look->smoke = &smoke;
  for (int i = 0; i < 7; ++i) {
    // The seven balls stand 360 / 7, about 51 degrees, apart on a circle; i % 3 lifts their
    // directions by 0, 0.15 or 0.3, so the ring is not flat.
    float a = static_cast<float>(i) * engine::math::Pi * 2 / 7;
    auto* o = scene.CreateObject("Puff" + std::to_string(i), &smoke.transform());
    o->AddComponent<engine::MeshFilter>()->mesh = mesh;
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->castShadows = false;
    r->receiveShadows = false;
    r->SetSharedMaterial(material);
    look->puffs.push_back(r);
    look->directions.push_back({std::cos(a), 0.15f * static_cast<float>(i % 3), std::sin(a)});
  }
}

}  // namespace

ChallengeGameScene::ChallengeGameScene(engine::Engine& engine)
    : list(ChallengeList::LoadAuthored()) {
  mode = std::make_unique<ChallengeScene>(engine);
  engine::Scene& scene = engine.scene();
  camera = AddTableCamera(mode->camera->gameObject());
  // Before the first run the camera looks down the board from behind a goal.
  camera->transform().SetPosition({0, 9, -13});
  camera->transform().LookAt({0, 0, 0});
  DressScene(scene, *Catalogue::Current());
  if (mode->pointer)
    controller::ArrowControllerAnimation::CreateAimDisplay(scene, nullptr, mode->pointer);
  AttachSoundVoices(scene);
  DressSmoke(scene, *mode->smoke);

  ChallengeController& controller = *mode->challenge;
  hud = ui::ChallengeHud::Build(scene, controller);
  pause = ui::ChallengePauseScreen::Build(scene, controller);
  end = ui::ChallengeEndScreen::Build(scene, controller);
  listScreen = ui::ChallengeListScreen::Build(scene, list, *mode->scores);

  hud->pause->onClick += [this] { pause->PauseRun(); };
  controller.OnPointsScored += [this](int32_t) { ++goals; };
  // Each new coin is heard: its sounds get a voice like those built with the scene.
  controller.OnCoinSpawned += [&scene](CoinContainer*) { AttachSoundVoices(scene); };
  controller.OnChallengeEnded += [this] {
    // The final popups and the last coin's puff show for a moment before the end screen.
    int run = runs;
    // The run's number is captured by value: if run 3 ends and run 4 starts within the delay, 3 no
    // longer equals runs and the call does nothing.
    I::Add(
        [this, run] {
          if (run == runs) RunEnded();
        },
        1.2f, true);
  };
  listScreen->onPlay = [this](const ChallengeDescription& c) { Play(c); };
  listScreen->onBack = [this] {
    if (onBack) onBack();
  };
  // The pause screen leaves the controller paused, so it is resumed here before the run is ended.
  // Clearing playing makes the delayed RunEnded() return early, which also keeps the score of a
  // quit run out of the table.
  pause->onQuit = [this] {
    mode->challenge->Resume();
    mode->challenge->EndGame();
    playing = nullptr;
    ShowList();
  };
  end->onRetry = [this] {
    if (playing) Play(*playing);
  };
  end->onNext = [this] {
    if (!playing) return;
    if (const auto* next = list.Next(playing->id)) Play(*next);
  };
  end->onBack = [this] { ShowList(); };
  ShowList();
}

// Defined here, where ChallengeScene is a complete type, because unique_ptr needs that to delete
// it.
ChallengeGameScene::~ChallengeGameScene() { mode.reset(); }

void ChallengeGameScene::ShowList() {
  end->Hide();
  hud->Hide();
  engine::Time::SetTimeScale(1);
  listScreen->Show();
}

void ChallengeGameScene::Play(const ChallengeDescription& challenge) {
  // Looked up by id so that playing refers to the list's entry and not to the argument, which may
  // not live as long as the run.
  playing = list.Find(challenge.id);
  goals = 0;
  ++runs;
  listScreen->Hide();
  end->Hide();
  mode->Choose(challenge);
  mode->challenge->StartChallenge();
  hud->Show(challenge);
}

void ChallengeGameScene::RunEnded() {
  // A run left from the pause screen has no end screen.
  if (!playing) return;
  auto* state = mode->challenge->CurrentChallenge();
  int points = state ? state->Points : 0;
  // Submit() comes before the reads below: the new score must already count in Best() and may
  // itself open the next challenge.
  bool newBest = mode->scores->Submit(playing->id, points);
  size_t index = 0;
  for (size_t i = 0; i < list.challenges.size(); ++i)
    if (list.challenges[i].id == playing->id) index = i;
  // In a list of 8 the last index is 7, and 8 < 8 is false, so no next challenge is offered there.
  bool nextOpen =
      index + 1 < list.challenges.size() && ui::ChallengeUnlocked(list, *mode->scores, index + 1);
  end->Show(*playing, points, goals, mode->scores->Best(playing->id), newBest, nextOpen);
}

void ChallengeGameScene::FocusChanged(bool focused) {
  if (!focused && pause) pause->PauseRun();
}

}  // namespace com::quennerbolt::morvantis::scene
