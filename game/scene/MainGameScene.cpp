#include "game/scene/MainGameScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/board/Catalogue.h"
#include "game/display/DisplayAdaptation.h"
#include "game/match/HudLayout.h"
#include "game/match/GameBarController.h"
#include "game/match/PenaltyDisplay.h"
#include "game/match/TurnDisplay.h"
#include "game/ui/Widgets.h"
#include "game/board/CoinContainer.h"
#include "game/controller/ArrowControllerAnimation.h"
#include "game/controller/CPUController.h"
#include "game/controller/PointerInputController.h"
#include "game/events/Invoker.h"
#include "game/match/CameraFraming.h"
#include "game/match/MatchCameraController.h"
#include "game/match/MatchController.h"
#include "game/match/TurnPanel.h"
#include "game/scene/MainGameSceneLook.h"
#include "game/scene/MatchScene.h"
#include "game/review/UserReview.h"
#include "game/scene/SoundBank.h"
#include "engine/ui/UI.h"
#include "game/match/GameSessionActivator.h"
#include "game/session/ResultsLink.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/GameUI.h"
#include "game/ui/ResultsPanel.h"
#include "game/ui/ScreenFlow.h"
#include "game/ui/Screens.h"

namespace com::quennerbolt::morvantis::scene {

namespace {

// The view key (C) cycles the camera views at any moment; the HUD's view button does it while
// play is paused.
class ViewKey : public engine::Behaviour {
 public:
  MatchCameraController* camera = nullptr;
  void Update() override {
    if (!camera || camera->templates.empty() || !engine::Input::GetKeyDown(engine::Key::C)) return;
    int next = (camera->cameraIndex + 1) % static_cast<int>(camera->templates.size());
    camera->SetTemplate(camera->templates[static_cast<size_t>(next)].get());
  }
};

// Starts the synthesis of the sound clips on another thread after the first game frame: no sound
// is wanted before then, and on a machine with few cores the synthesis would share them with the
// drawing of that frame.
class SoundPreload : public engine::Behaviour {
 public:
  std::shared_ptr<std::future<void>> preload;
  void Update() override {
    if (++frames_ < 2 || !preload) return;
    *preload = std::async(std::launch::async, [] { SoundBank::Preload(); });
    preload = nullptr;
    SetEnabled(false);
  }

 private:
  int frames_ = 0;
};

// The frame-rate and display-settings readouts, on top of everything; F3 shows and hides them.
void BuildReadouts(engine::Scene& scene, const MainGameSceneOptions& options) {
  engine::GameObject* root = ui::MakeScreen(scene, "Readouts", 95);
  engine::GameObject* readouts =
      ui::MakeNode(scene, &root->transform(), "Shown", ui::Place::Fill());
  auto* fps = ui::MakeLabel(scene, &readouts->transform(), "FPS", "FPS: –",
                            ui::Place::Anchored({0, 0}, {20, 20}, {500, 50}), 30,
                            ui::palette::kCream, engine::ui::TextAnchor::MiddleLeft, 2);
  fps->gameObject().AddComponent<display::FPSDisplay>();
  auto* message = ui::MakeLabel(scene, &readouts->transform(), "Display", "",
                                ui::Place::Anchored({0, 0}, {20, 80}, {500, 120}), 26,
                                ui::palette::kCream, engine::ui::TextAnchor::LowerLeft, 2);
  auto* hide = message->gameObject().AddComponent<display::AutoHideMessage>();
  hide->time = 4;
  auto* settings = readouts->AddComponent<display::DebugFPSSettings>();
  settings->message = hide;
  settings->vSyncCount = options.vSyncCount;
  settings->antiAliasing = options.antiAliasing;
  readouts->SetActive(false);
  root->AddComponent<display::ReadoutToggle>()->readouts = {readouts};
}

// Attract mode: the end-of-match panel plays the next match after a while.
class AttractReturn : public engine::Behaviour {
 public:
  ui::ResultsPanel* results = nullptr;
  float pause = 4;
  void Update() override {
    if (!results || !results->gameObject().activeSelf()) {
      shown_ = 0;
      return;
    }
    shown_ += engine::Time::unscaledDeltaTime();
    if (shown_ >= pause + 1.6f) results->PlayAgain();  // after its fade-in
  }

 private:
  float shown_ = 0;
};

}  // namespace

MainGameScene::MainGameScene(engine::Engine& engine, const MainGameSceneOptions& options_)
    : options(options_) {
  engine::Scene& scene = engine.scene();
  MatchSceneOptions mo;
  mo.demo = options.autoplay;
  mo.demoLevel = options.autoplayLevel;
  mo.gameService = options.gameService;
  matchScene = std::make_unique<MatchScene>(engine, mo);
  // The rating request of a person's game (not of the headless runs).
  if (options.gameService) scene.CreateObject("UserReview")->AddComponent<review::UserReview>();
  AddView(scene);
  AddMatchDisplay(scene);

  // Sounds: every named source gets its voice; the listener takes the stored volume.
  soundPreload_ = std::make_shared<std::future<void>>();
  scene.CreateObject("SoundPreload")->AddComponent<SoundPreload>()->preload = soundPreload_;
  AttachSoundVoices(scene);
  engine::AudioListener::SetVolume(matchScene->match->listenerVolume);

  AddScreens(scene);
  if (options.autoplay) {
    // Straight into play; the end-of-match panel starts the next match by itself.
    screens->canvases->titleScreen = screens->gameUI;
    auto* next = scene.CreateObject("AttractMode")->AddComponent<AttractReturn>();
    next->results = screens->results;
    next->pause = options.autoplayPause;
    StartAutoplayMatch();
  } else if (!options.screen.empty()) {
    OpenScreen(options.screen);
  }
  matchScene->camera->UpdateCamera(true);
}

// The camera the match camera drives, and everything the board builds as data made visible.
void MainGameScene::AddView(engine::Scene& scene) {
  auto catalogue = Catalogue::Current();
  camera = AddTableCamera(matchScene->camera->gameObject());
  matchScene->camera->cam = camera;
  DressScene(scene, *catalogue);
}

// The aim displays, the match display (its turn panel replaces the headless one) and the view key.
void MainGameScene::AddMatchDisplay(engine::Scene& scene) {
  if (matchScene->pointer)
    aim =
        controller::ArrowControllerAnimation::CreateAimDisplay(scene, nullptr, matchScene->pointer);
  // The computer shows its shots with the same display (both of them in demonstration play).
  for (CPUController* cpu : {matchScene->cpu, matchScene->demoCpu})
    if (cpu) controller::ArrowControllerAnimation::CreateAimDisplay(scene, nullptr, cpu);

  hud = BuildMatchHud(scene, nullptr, matchScene->camera);
  if (hud.turnPanel) {
    if (matchScene->turnPanel && matchScene->turnPanel != hud.turnPanel)
      scene.Destroy(&matchScene->turnPanel->gameObject());
    matchScene->turnPanel = hud.turnPanel;
    matchScene->match->turnPanel = hud.turnPanel;
  }
  if (engine::GameObject* root = hud.root)
    matchScene->camera->interfaceRects = [root] {
      return CollectInterfaceRects(*root, PlayScreenWidgets());
    };
  scene.CreateObject("ViewKey")->AddComponent<ViewKey>()->camera = matchScene->camera;
}

// The screens; the view button joins the in-game buttons (above the pause screen, where it is
// usable). Then the analytics, the readouts and the top bar's room for a screen cut-out.
void MainGameScene::AddScreens(engine::Scene& scene) {
  ui::ScreenOptions so;
  so.match = matchScene->match;
  so.replay = matchScene->replay;
  so.setFullScreen = options.setFullScreen;
  so.coinOnScreen = [this]() -> std::optional<engine::Vector2> {
    auto* coin = match().CurrentCoin();
    if (!coin || !camera) return std::nullopt;
    const engine::Vector3 s = camera->WorldToScreenPoint(coin->transform().position());
    if (s.z <= 0) return std::nullopt;
    return engine::Vector2{s.x, s.y};
  };
  screens = std::make_unique<ui::GameScreens>(ui::BuildScreens(scene, so));
  if (screens->results) session::LinkResults(*screens->results, matchScene->match);
  if (hud.viewButton) {
    hud.viewButton->transform().SetParent(&screens->inGameBar->transform(), false);
    auto* events = screens->gameEvents;
    hud.viewButton->onClick += [events] { events->CameraFocus(); };
  }
  if (hud.activator) hud.activator->objectsActiveInPlay.push_back(screens->inGameBar);
  // The in-game buttons' top row is laid out with the HUD's (the bar moves under it in a narrow
  // window).
  if (hud.layout) {
    auto rect = [this](const char* name) -> engine::ui::RectTransform* {
      engine::Transform* t = screens->inGameBar->transform().Find(name);
      return t ? t->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    };
    hud.layout->pause = rect("Pause");
    hud.layout->points = rect("Points");
    hud.layout->coins = rect("Coins");
  }
  scene.CreateObject("Analytics")->AddComponent<session::MatchAnalytics>();
  BuildReadouts(scene, options);
  // The top bar keeps clear of a screen cut-out (a desktop window has none).
  if (hud.gameBar) {
    auto* cut = hud.root->AddComponent<display::ScreenCutOuts>();
    cut->header = hud.gameBar->GetComponent<engine::ui::RectTransform>();
    for (auto* o : {hud.turnMarker ? &hud.turnMarker->gameObject() : nullptr,
                    hud.shootout ? &hud.shootout->gameObject() : nullptr})
      if (o) cut->repositionWhenBarMoves.push_back(o->GetComponent<engine::ui::RectTransform>());
    cut->Awake();
  }
}

MainGameScene::~MainGameScene() {
  if (soundPreload_ && soundPreload_->valid()) soundPreload_->wait();
  matchScene.reset();
}

MatchController& MainGameScene::match() const { return *matchScene->match; }

bool MainGameScene::PlayUnderWay() const {
  if (!hud.inPlay || !hud.inPlay->activeInHierarchy() || !hud.turnPanel) return false;
  const std::shared_ptr<IMatchState> state = match().MatchState();
  if (!state) return false;
  const StopWatch& turn = state->TurnTimer();
  return turn.Started() && !turn.Stopped() && turn.Elapsed() > 0 &&
         hud.turnPanel->triggerCount == 0;
}

void MainGameScene::StartAutoplayMatch() {
  MatchController& m = match();
  m.PlayerCount = 1;
  m.Mode = MatchMode::Match;
  m.StartGame(false);
}

bool MainGameScene::OpenScreen(const std::string& name) {
  if (screens->Open(name)) return true;
  if (name != "pause" && name != "results") return false;
  // A match of one player against the computer, paused or ended after a moment of play.
  screens->canvases->titleScreen = screens->gameUI;
  screens->canvases->NavigateTo(screens->gameUI);
  MatchController& m = match();
  m.PlayerCount = 1;
  m.Mode = MatchMode::Match;
  m.StartGame(false);
  auto* events = screens->gameEvents;
  if (name == "pause")
    I::Add([events] { events->OnPause(false); }, 1.0f, true);
  else
    I::Add([&m] { m.UserEndGame(); }, 1.0f, true);
  return true;
}

void MainGameScene::FocusChanged(bool focused) {
  if (!focused && screens && screens->gameEvents) screens->gameEvents->OnPause(false);
}

}  // namespace com::quennerbolt::morvantis::scene
