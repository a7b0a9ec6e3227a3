// morvantis: the game in a window. The options: `morvantis --help`.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/FrameProfile.h"
#include "engine/core/Random.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Platform.h"
#include "engine/services/LocalAccount.h"
#include "game/session/SessionManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"
#include "game/board/Catalogue.h"
#include "game/customise/CustomFormation.h"
#include "game/customise/CustomiseScreen.h"
#include "game/customise/Icons.h"
#include "engine/ui/UI.h"
#include "game/locale/LocaleManager.h"
#include "game/challenge/ui/ChallengeGameScene.h"
#include "game/scene/MainGameScene.h"
#include "game/scene/MatchScene.h"
#include "ScriptDriver.h"
#include "game/match/Setting.h"
#include "game/net/lobby/LobbyScreen.h"
#include "game/ui/ScreenRegistry.h"
#include "game/ui/Widgets.h"

namespace m = com::quennerbolt::morvantis;
using Clock = std::chrono::steady_clock;

namespace {

// Processor time used so far by every thread of the program (the software renderer's included).
double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  const auto launched = Clock::now();
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  std::string screenshot, dataDir;
  float screenshotAfter = 1.0f;
  int benchmarkFrames = 0;
  bool autoplay = false, fullscreen = false, windowedGiven = false, qualityGiven = false;
  bool listControls = false;
  std::string scriptFile, openScreen;
  int width = 1280, height = 720;
  engine::RenderQuality quality = engine::RenderQuality::Auto;
  std::string challenge;
  bool customise = false;
  engine::CommandLine cli("morvantis", "The game in a window.");
  std::string user;
  cli.Text("--data-dir", "DIR", "the data folder, where settings and records are kept", &dataDir)
      .Text("--user", "NAME", "sign in to the game service as NAME, not as this computer's account",
            &user)
      .Custom("--windowed", "WxH",
              "open a window of this size (160x120 to 16384x16384, default 1280x720)",
              [&](std::string_view v) -> std::optional<std::string> {
                std::vector<std::int64_t> wh;
                if (auto e = engine::CommandLine::ReadIntegers(v, 'x', 2, 1, 16384, wh)) return e;
                if (wh[0] < 160 || wh[1] < 120) return "is too small: needs at least 160x120";
                width = static_cast<int>(wh[0]);
                height = static_cast<int>(wh[1]);
                fullscreen = false;
                windowedGiven = true;
                return std::nullopt;
              })
      .Flag("--fullscreen", "open full screen", &fullscreen)
      .Flag("--autoplay", "the computer plays both sides, match after match", &autoplay)
      .Flag("--customise", "open on the customisation screen (the main menu's Customise)",
            &customise)
      .Custom("--challenge", "ID|list",
              "open the challenge mode: its list, or straight into challenge ID",
              [&](std::string_view v) -> std::optional<std::string> {
                std::int64_t id = 0;
                if (v != "list" && engine::CommandLine::ReadInteger(v, 1, 1000000, id))
                  return "needs a challenge number from 1 or list";
                challenge = std::string(v);
                return std::nullopt;
              })
      .Text("--screenshot", "FILE", "save a frame as PNG and quit", &screenshot)
      .Real("--screenshot-after", "SECONDS",
            "when to take it, in real seconds after the first frame", 0, 3600, &screenshotAfter)
      .Integer("--benchmark-frames", "N",
               "play N frames of autoplay (the same match every run), print one JSON line, quit", 1,
               10000000, &benchmarkFrames)
      .Custom("--quality", "low|high|auto",
              "the renderer's tier (auto, the default: low on a software renderer)",
              [&](std::string_view v) -> std::optional<std::string> {
                if (!engine::RenderSystem::ParseQuality(std::string(v), quality))
                  return "must be low, high or auto";
                qualityGiven = true;
                return std::nullopt;
              })
      .Text("--script", "FILE",
            "drive the game from JSON lines (press, key, tap, drag, text, screenshot, quit), each "
            "at its time \"at\" in seconds since launch",
            &scriptFile)
      .Flag("--list-controls", "at the end, print the names of the controls that can be pressed",
            &listControls)
      .Custom("--screen", "NAME",
              "open on a screen: title, privacy, whatsnew, menu, settings, credits, pause, results",
              [&](std::string_view v) -> std::optional<std::string> {
                static const char* names[] = {"title",    "privacy", "whatsnew", "menu",
                                              "settings", "credits", "pause",    "results"};
                for (const char* n : names)
                  if (v == n) {
                    openScreen = std::string(v);
                    return std::nullopt;
                  }
                return "must be one of title, privacy, whatsnew, menu, settings, credits, pause, "
                       "results";
              });
  cli.ParseOrExit(argc, argv);
  if (!dataDir.empty()) engine::Platform::SetDataPath(dataDir);
  if (!user.empty()) engine::services::LocalAccount::SetUserName(user);
  if (benchmarkFrames > 0) autoplay = true;
  // Benchmark runs draw the same boards and shots every time, so runs compare.
  if (benchmarkFrames > 0) engine::Random::InitState(20261223);

  engine::Log::SetConsole(true, false);
  // The preference store lives in the data folder; a folder that cannot be written is said once
  // by the store, and the settings are then kept in memory.
  const std::string data = engine::Platform::DataPath();
  engine::Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(data + "/prefs.sqlite"));

  // A script is read before anything starts: a bad line stops here with its place.
  std::vector<ScriptStep> script;
  if (!scriptFile.empty()) {
    try {
      script = ScriptDriver::Load(scriptFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "morvantis: %s\n", e.what());
      return 2;
    }
  }
  // The stored window and picture settings, unless the command line chose.
  if (!windowedGiven && !fullscreen) fullscreen = m::Setting::IsOn(m::Setting::FullScreen);
  if (!qualityGiven) {
    const int stored = m::Setting::Get(m::Setting::Quality);
    quality = stored == 1   ? engine::RenderQuality::Low
              : stored == 2 ? engine::RenderQuality::High
                            : engine::RenderQuality::Auto;
  }
  // A screenshot without a screen to open shows the menu (the start-up screens are passed).
  if (!screenshot.empty() && openScreen.empty() && !autoplay) openScreen = "menu";
  // The customisation screen is reached the way a player reaches it: the menu's Customise.
  if (customise) openScreen = "menu";

  // The catalogue and the texts are checked before a window opens: a bad file stops here with one
  // line naming it and the field. The player's own formation, when one is saved, takes the place
  // of the Custom formation.
  try {
    auto loaded = m::Catalogue::LoadForStartUp();
    auto catalogue =
        m::customise::WithSavedCustomFormation(loaded, m::customise::CustomFormationFile());
    if (catalogue != loaded) {
      m::Catalogue::SetCurrent(catalogue);
      catalogue->Apply();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis: %s\n", e.what());
    return 1;
  }

  // Start-up phases in the log, for looking into a slow start.
  auto mark = [&](const char* what) {
    engine::Log::Info(
        fmt::format("Start-up: {} at {:.1f} ms", what,
                    std::chrono::duration<double, std::milli>(Clock::now() - launched).count()));
  };
  mark("catalogue");
  engine::Engine engine;
  engine::WindowOptions wo;
  wo.title = "Morvantis";
  wo.width = width;
  wo.height = height;
  wo.fullscreen = fullscreen;
  wo.vsync = benchmarkFrames == 0;
  std::unique_ptr<engine::Window> window;
  try {
    window = std::make_unique<engine::Window>(engine, wo);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis: %s\n", e.what());
    return 1;
  }
  mark("window");
  // The script's input goes in after the window's, before the interface reads it.
  std::unique_ptr<ScriptDriver> driver;
  if (!scriptFile.empty())
    driver = std::make_unique<ScriptDriver>(engine, *window, std::move(script), launched);
  engine::RenderSystem::Options ro;
  ro.msaaSamples = 4;
  ro.quality = quality;
  // The lamp's shadows cover one board: a 1024 map is as sharp as the soft filter shows.
  ro.shadowMapSize = 1024;
  engine::RenderSystem renderer(engine, ro);
  engine::ui::UISystem uiSystem(engine, true);

  mark("systems");

  // A loading screen first, so the window shows something at once while the scene is built.
  double firstFrameMs = -1;
  {
    engine::GameObject* loading = m::ui::MakeScreen(engine.scene(), "Loading", 100);
    m::ui::MakeVeil(engine.scene(), &loading->transform(),
                    engine::Color(0.033f, 0.037f, 0.034f, 1));
    m::ui::MakeLabel(engine.scene(), &loading->transform(), "Text",
                     m::ui::LocaleManager::Localized("label-loading"),
                     m::ui::Place::At({0, 0}, {800, 120}), 64, m::ui::palette::kGold);
    engine.Tick(1.0f / 60);
    firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    mark("loading frame");
    engine.scene().Clear();
  }
  // The catalogue's icons, drawn once for each item's data and kept in the cache folder (benchmark
  // runs leave them out, so their figures compare).
  if (benchmarkFrames == 0) {
    m::customise::MakeMissingIcons(engine, *window, *m::Catalogue::Current());
    mark("icons");
  }
  // The sound device opens after the first frame (probing for a sound card can take a while).
  engine::AudioSystem audio(engine, engine::AudioBackendKind::Device);
  {
    // Said once, quietly probed: which driver plays the sounds, or that the game is silent.
    const std::string backend = audio.backend().name();
    const bool silent = backend.find("dummy") != std::string::npos ||
                        backend.find("sdl-mixer:") == std::string::npos;
    if (silent)
      std::fprintf(stderr, "Audio: no sound device, the game is silent\n");
    else
      std::fprintf(stderr, "Audio: %s driver\n", backend.substr(backend.find(':') + 1).c_str());
  }

  // The game scene, or the challenge mode's scene in its place (one at a time: each clears the
  // engine's scene when it goes). A switch asked for during a frame happens after it.
  std::unique_ptr<m::scene::MainGameScene> game;
  std::unique_ptr<m::scene::ChallengeGameScene> challenges;
  enum class Switch { None, ToGame, ToChallenges } pending = Switch::None;
  m::scene::MainGameSceneOptions so;
  so.gameService = true;
  so.autoplay = autoplay;
  so.screen = openScreen;
  engine::Window* w = window.get();
  so.setFullScreen = [w](bool on) { w->SetFullscreen(on); };
  so.vSyncCount = benchmarkFrames == 0 ? 1 : 0;
  so.antiAliasing = renderer.msaaSamples();
  auto enterChallenges = [&] {
    game.reset();
    challenges = std::make_unique<m::scene::ChallengeGameScene>(engine);
    challenges->onBack = [&pending, &so] {
      so.screen = "menu";  // back from the challenges: the menu, not the start-up screens
      pending = Switch::ToGame;
    };
  };
  // The menu's challenge entry leaves the game scene for the challenges'.
  m::ui::RegisterMenuAction("challenge", [&pending] { pending = Switch::ToChallenges; });
  // The local network's lobby.
  m::ui::RegisterScreen("lan", [](const m::ui::ScreenContext& context) {
    return m::ui::BuildLobbyScreen(*context.scene, context.parent, context.back);
  });
  // The game service's own screens (a sign-in first, while it is not online).
  m::ui::RegisterMenuAction("achievements", [] {
    if (auto* session = m::session::SessionManager::Instance()) session->ShowAchievements();
  });
  m::ui::RegisterMenuAction("leaderboards", [] {
    if (auto* session = m::session::SessionManager::Instance()) session->ShowLeaderboards();
  });
  // The customisation screens.
  m::customise::CustomiseScreen::RegisterWithMenu();
  auto enterGame = [&] {
    challenges.reset();
    game = std::make_unique<m::scene::MainGameScene>(engine, so);
  };
  try {
    if (!challenge.empty() && benchmarkFrames == 0) {
      enterChallenges();
      if (challenge != "list") {
        const auto* c = challenges->list.Find(std::stoi(challenge));
        if (!c) throw std::runtime_error("there is no challenge " + challenge);
        challenges->Play(*c);
      }
    } else {
      enterGame();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis: the game scene could not be built: %s\n", e.what());
    return 1;
  }
  mark("scene");
  window->OnFocusChanged += [&](bool focused) {
    if (game) game->FocusChanged(focused);
    if (challenges) challenges->FocusChanged(focused);
  };

  auto start = Clock::now();
  auto last = start;
  std::vector<double> frameMs;
  if (benchmarkFrames > 0) frameMs.reserve(static_cast<size_t>(benchmarkFrames));
  double firstGameFrameMs = -1;
  bool shotRequested = false;
  int status = 0;
  long frames = 0;
  long unchangedFrames = 0;
  double cpuStart = 0;  // processor time of all threads when the counted frames began  // benchmark
                        // frames whose scene was shown again unchanged
  while (!engine.quitRequested() && !engine::Platform::QuitRequested()) {
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (frames == 0) dt = 1.0f / 60;
    if (!screenshot.empty() && !shotRequested &&
        std::chrono::duration<float>(now - start).count() >= screenshotAfter) {
      shotRequested = true;
      window->RequestScreenshot(screenshot, [&](bool ok, const std::string& error) {
        if (!ok) {
          std::fprintf(stderr, "morvantis: screenshot failed: %s\n", error.c_str());
          status = 1;
        }
        engine.RequestQuit();
      });
    }
    auto t0 = Clock::now();
    // Benchmark frames advance the game by a steady 60 Hz, so every run plays the same amount.
    engine.Tick(benchmarkFrames > 0 ? 1.0f / 60 : dt);
    auto t1 = Clock::now();
    if (customise && game)
      if (auto* entry =
              dynamic_cast<engine::ui::Button*>(m::ui::FindControl(engine.scene(), "Customise"))) {
        entry->Press();
        customise = false;
      }
    if (pending == Switch::ToGame) enterGame();
    if (pending == Switch::ToChallenges) enterChallenges();
    pending = Switch::None;
    if (frames == 0) mark("first game frame");
    if (frames == 0)
      firstGameFrameMs = std::chrono::duration<double, std::milli>(t1 - launched).count();
    ++frames;
    if (benchmarkFrames > 0) {
      if (frames == 1) cpuStart = CpuSeconds();
      if (frames > 1) {
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (renderer.stats().reused) ++unchangedFrames;
      }
      if (frames >= benchmarkFrames + 1) break;
    }
  }
  if (benchmarkFrames > 0) {
    std::sort(frameMs.begin(), frameMs.end());
    auto pct = [&](double p) {
      if (frameMs.empty()) return 0.0;
      size_t i = static_cast<size_t>(p * static_cast<double>(frameMs.size() - 1) + 0.5);
      return frameMs[std::min(i, frameMs.size() - 1)];
    };
    double cpuMs = (CpuSeconds() - cpuStart) * 1000.0 / std::max<size_t>(1, frameMs.size());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf(
        "{\"frames\":%zu,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"max_ms\":%.3f,\"cpu_ms_per_frame\":%."
        "3f,\"first_frame_ms\":%.1f,\"first_game_frame_ms\":%.1f,\"peak_rss_mib\":%.1f,"
        "\"unchanged_frames\":%ld,\"draw_calls\":%d,\"triangles\":%d,\"width\":%d,\"height\":%d,"
        "\"msaa\":%d,\"renderer\":\"%s\"}\n",
        frameMs.size(), pct(0.5), pct(0.95), frameMs.empty() ? 0.0 : frameMs.back(), cpuMs,
        firstFrameMs, firstGameFrameMs, ru.ru_maxrss / 1024.0, unchangedFrames,
        renderer.stats().drawCalls, renderer.stats().triangles, window->width(), window->height(),
        renderer.msaaSamples(), window->glRenderer().c_str());
    std::fflush(stdout);
  }
  if (listControls)
    for (auto* control : m::ui::PressableControls(engine.scene()))
      std::printf("%s\n", control->controlName.c_str());
  if (driver && driver->failures() > 0) status = 1;
  engine::FrameProfile::Report();
  game.reset();
  return status;
}
