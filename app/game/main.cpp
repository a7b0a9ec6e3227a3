// morvantis: the game in a window. The options: `morvantis --help`.
#include <sys/resource.h>
#include <unistd.h>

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

// What the command line asked for.
struct LaunchOptions {
  std::string screenshot, dataDir, scriptFile, openScreen, challenge, user;
  float screenshotAfter = 1.0f;
  int benchmarkFrames = 0;
  bool autoplay = false, fullscreen = false, windowedGiven = false, qualityGiven = false;
  bool listControls = false;
  bool customise = false;
  int width = 1280, height = 720;
  engine::RenderQuality quality = engine::RenderQuality::Auto;
};

// The command line, read into the options (a bad one stops the program with its usage).
LaunchOptions ParseOptions(int argc, char** argv) {
  LaunchOptions o;
  engine::CommandLine cli("morvantis", "The game in a window.");
  cli.Text("--data-dir", "DIR", "the data folder, where settings and records are kept", &o.dataDir)
      .Text("--user", "NAME", "sign in to the game service as NAME, not as this computer's account",
            &o.user)
      .Custom("--windowed", "WxH",
              "open a window of this size (160x120 to 16384x16384, default 1280x720)",
              [&](std::string_view v) -> std::optional<std::string> {
                std::vector<std::int64_t> wh;
                if (auto e = engine::CommandLine::ReadIntegers(v, 'x', 2, 1, 16384, wh)) return e;
                if (wh[0] < 160 || wh[1] < 120) return "is too small: needs at least 160x120";
                o.width = static_cast<int>(wh[0]);
                o.height = static_cast<int>(wh[1]);
                o.fullscreen = false;
                o.windowedGiven = true;
                return std::nullopt;
              })
      .Flag("--fullscreen", "open full screen", &o.fullscreen)
      .Flag("--autoplay", "the computer plays both sides, match after match", &o.autoplay)
      .Flag("--customise", "open on the customisation screen (the main menu's Customise)",
            &o.customise)
      .Custom("--challenge", "ID|list",
              "open the challenge mode: its list, or straight into challenge ID",
              [&](std::string_view v) -> std::optional<std::string> {
                std::int64_t id = 0;
                if (v != "list" && engine::CommandLine::ReadInteger(v, 1, 1000000, id))
                  return "needs a challenge number from 1 or list";
                o.challenge = std::string(v);
                return std::nullopt;
              })
      .Text("--screenshot", "FILE", "save a frame as PNG and quit", &o.screenshot)
      .Real("--screenshot-after", "SECONDS",
            "when to take it, in real seconds after the first frame", 0, 3600, &o.screenshotAfter)
      .Integer("--benchmark-frames", "N",
               "play N frames of autoplay (the same match every run), or of the screen --screen "
               "opens, at a steady 60 Hz; print one JSON line, quit",
               1, 10000000, &o.benchmarkFrames)
      .Custom("--quality", "low|high|auto",
              "the renderer's tier (auto, the default: low on a software renderer)",
              [&](std::string_view v) -> std::optional<std::string> {
                if (!engine::RenderSystem::ParseQuality(std::string(v), o.quality))
                  return "must be low, high or auto";
                o.qualityGiven = true;
                return std::nullopt;
              })
      .Text("--script", "FILE",
            "drive the game from JSON lines (press, key, tap, drag, text, screenshot, quit), each "
            "at its time \"at\" in seconds since launch",
            &o.scriptFile)
      .Flag("--list-controls", "at the end, print the names of the controls that can be pressed",
            &o.listControls)
      .Custom("--screen", "NAME",
              "open on a screen: title, privacy, whatsnew, menu, settings, credits, pause, results",
              [&](std::string_view v) -> std::optional<std::string> {
                static const char* names[] = {"title",    "privacy", "whatsnew", "menu",
                                              "settings", "credits", "pause",    "results"};
                for (const char* n : names)
                  if (v == n) {
                    o.openScreen = std::string(v);
                    return std::nullopt;
                  }
                return "must be one of title, privacy, whatsnew, menu, settings, credits, pause, "
                       "results";
              });
  cli.ParseOrExit(argc, argv);
  return o;
}

// The data folder, the account, the log and the preference store.
void SetUpPlatform(LaunchOptions& o) {
  if (!o.dataDir.empty()) engine::Platform::SetDataPath(o.dataDir);
  if (!o.user.empty()) engine::services::LocalAccount::SetUserName(o.user);
  // A benchmark plays the attract mode, unless it was asked to time a screen (the menu...).
  if (o.benchmarkFrames > 0 && o.openScreen.empty()) o.autoplay = true;
  // Benchmark runs draw the same boards and shots every time, so runs compare.
  if (o.benchmarkFrames > 0) engine::Random::InitState(20261223);

  engine::Log::SetConsole(true, false);
  // The preference store lives in the data folder; a folder that cannot be written is said once
  // by the store, and the settings are then kept in memory.
  const std::string data = engine::Platform::DataPath();
  engine::Prefs::Use(std::make_unique<engine::SqlitePrefsStore>(data + "/prefs.sqlite"));
}

// A script is read before anything starts: a bad line stops here with its place.
bool LoadScript(const std::string& file, std::vector<ScriptStep>& script) {
  if (file.empty()) return true;
  try {
    script = ScriptDriver::Load(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis: %s\n", e.what());
    return false;
  }
  return true;
}

// The stored window and picture settings, unless the command line chose; the screen to open.
void ApplyStoredSettings(LaunchOptions& o) {
  if (!o.windowedGiven && !o.fullscreen) o.fullscreen = m::Setting::IsOn(m::Setting::FullScreen);
  if (!o.qualityGiven) {
    const int stored = m::Setting::Get(m::Setting::Quality);
    o.quality = stored == 1   ? engine::RenderQuality::Low
                : stored == 2 ? engine::RenderQuality::High
                              : engine::RenderQuality::Auto;
  }
  // A screenshot without a screen to open shows the menu (the start-up screens are passed).
  if (!o.screenshot.empty() && o.openScreen.empty() && !o.autoplay) o.openScreen = "menu";
  // The customisation screen is reached the way a player reaches it: the menu's Customise.
  if (o.customise) o.openScreen = "menu";
}

// The catalogue and the texts are checked before a window opens: a bad file stops here with one
// line naming it and the field. The player's own formation, when one is saved, takes the place
// of the Custom formation.
bool LoadCatalogue() {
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
    return false;
  }
  return true;
}

// Resident memory now, in MiB (0 where /proc cannot tell).
double ResidentMib() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                    (1024.0 * 1024.0)
              : 0;
}

// Start-up phases in the log, for looking into a slow start (with MORVANTIS_PROFILE set, also on
// standard error, with the resident memory at that point).
void Mark(Clock::time_point launched, const char* what) {
  const std::string line =
      fmt::format("Start-up: {} at {:.1f} ms", what,
                  std::chrono::duration<double, std::milli>(Clock::now() - launched).count());
  engine::Log::Info(line);
  if (engine::FrameProfile::Enabled())
    std::fprintf(stderr, "%s, %.1f MiB resident\n", line.c_str(), ResidentMib());
}

std::unique_ptr<engine::Window> OpenWindow(engine::Engine& engine, const LaunchOptions& o) {
  engine::WindowOptions wo;
  wo.title = "Morvantis";
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.vsync = o.benchmarkFrames == 0;
  try {
    return std::make_unique<engine::Window>(engine, wo);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis: %s\n", e.what());
    return nullptr;
  }
}

engine::RenderSystem::Options RenderOptions(engine::RenderQuality quality) {
  engine::RenderSystem::Options ro;
  ro.msaaSamples = 4;
  ro.quality = quality;
  // The lamp's shadows cover one board: a 1024 map is as sharp as the soft filter shows.
  ro.shadowMapSize = 1024;
  return ro;
}

// A loading screen first, so the window shows something at once while the scene is built.
// Returns when that first frame was done, in milliseconds since launch.
double ShowLoadingFrame(engine::Engine& engine, Clock::time_point launched) {
  engine::GameObject* loading = m::ui::MakeScreen(engine.scene(), "Loading", 100);
  m::ui::MakeVeil(engine.scene(), &loading->transform(), engine::Color(0.033f, 0.037f, 0.034f, 1));
  m::ui::MakeLabel(engine.scene(), &loading->transform(), "Text",
                   m::ui::LocaleManager::Localized("label-loading"),
                   m::ui::Place::At({0, 0}, {800, 120}), 64, m::ui::palette::kGold);
  engine.Tick(1.0f / 60);
  const double firstFrameMs =
      std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
  Mark(launched, "loading frame");
  engine.scene().Clear();
  return firstFrameMs;
}

// Said once, quietly probed: which driver plays the sounds, or that the game is silent.
void SayAudioBackend(engine::AudioSystem& audio) {
  const std::string backend = audio.backend().name();
  const bool silent =
      backend.find("dummy") != std::string::npos || backend.find("sdl-mixer:") == std::string::npos;
  if (silent)
    std::fprintf(stderr, "Audio: no sound device, the game is silent\n");
  else
    std::fprintf(stderr, "Audio: %s driver\n", backend.substr(backend.find(':') + 1).c_str());
}

// The game scene, or the challenge mode's scene in its place (one at a time: each clears the
// engine's scene when it goes). A switch asked for during a frame happens after it.
class Scenes {
 public:
  Scenes(engine::Engine& engine, m::scene::MainGameSceneOptions options)
      : engine_(engine), so_(std::move(options)) {}

  std::unique_ptr<m::scene::MainGameScene> game;
  std::unique_ptr<m::scene::ChallengeGameScene> challenges;

  void EnterGame() {
    challenges.reset();
    game = std::make_unique<m::scene::MainGameScene>(engine_, so_);
  }
  void EnterChallenges() {
    game.reset();
    challenges = std::make_unique<m::scene::ChallengeGameScene>(engine_);
    challenges->onBack = [this] {
      so_.screen = "menu";  // back from the challenges: the menu, not the start-up screens
      pending_ = Switch::ToGame;
    };
  }
  // The menu's challenge entry leaves the game scene for the challenges'.
  void RegisterChallengeEntry() {
    m::ui::RegisterMenuAction("challenge", [this] { pending_ = Switch::ToChallenges; });
  }
  void SwitchIfAsked() {
    if (pending_ == Switch::ToGame) EnterGame();
    if (pending_ == Switch::ToChallenges) EnterChallenges();
    pending_ = Switch::None;
  }
  void FocusChanged(bool focused) {
    if (game) game->FocusChanged(focused);
    if (challenges) challenges->FocusChanged(focused);
  }

 private:
  engine::Engine& engine_;
  enum class Switch { None, ToGame, ToChallenges } pending_ = Switch::None;
  m::scene::MainGameSceneOptions so_;
};

m::scene::MainGameSceneOptions SceneOptions(const LaunchOptions& o, engine::Window& window,
                                            const engine::RenderSystem& renderer) {
  m::scene::MainGameSceneOptions so;
  so.gameService = true;
  so.autoplay = o.autoplay;
  so.screen = o.openScreen;
  engine::Window* w = &window;
  so.setFullScreen = [w](bool on) { w->SetFullscreen(on); };
  so.vSyncCount = o.benchmarkFrames == 0 ? 1 : 0;
  so.antiAliasing = renderer.msaaSamples();
  return so;
}

void RegisterScreens() {
  // The local network's lobby.
  m::ui::RegisterScreen("lan", [](const m::ui::ScreenContext& context) {
    return m::ui::BuildLobbyScreen(*context.scene, context.parent, context.back, context.match);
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
}

// The first scene: the challenges when asked for (not in a benchmark), else the game.
bool StartScene(Scenes& scenes, const LaunchOptions& o) {
  try {
    if (!o.challenge.empty() && o.benchmarkFrames == 0) {
      scenes.EnterChallenges();
      if (o.challenge != "list") {
        const auto* c = scenes.challenges->list.Find(std::stoi(o.challenge));
        if (!c) throw std::runtime_error("there is no challenge " + o.challenge);
        scenes.challenges->Play(*c);
      }
    } else {
      scenes.EnterGame();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis: the game scene could not be built: %s\n", e.what());
    return false;
  }
  return true;
}

// What the frames measured, and how the run ends.
struct RunRecord {
  std::vector<double> frameMs;
  double firstGameFrameMs = -1;
  long unchangedFrames = 0;    // benchmark frames whose scene was shown again unchanged
  long partialFrames = 0;      // benchmark frames whose scene was drawn again only where it changed
  long movingFrames = 0;       // benchmark frames drawn smaller, their view moving
  long unpresentedFrames = 0;  // benchmark frames that left the window's picture as it was
  double cpuStart = 0;         // processor time of all threads when the counted frames began
  int status = 0;
};

void RunLoop(engine::Engine& engine, engine::Window& window, const engine::RenderSystem& renderer,
             Scenes& scenes, LaunchOptions& o, Clock::time_point launched, RunRecord& run) {
  auto start = Clock::now();
  auto last = start;
  if (o.benchmarkFrames > 0) run.frameMs.reserve(static_cast<size_t>(o.benchmarkFrames));
  bool shotRequested = false;
  long frames = 0;
  while (!engine.quitRequested() && !engine::Platform::QuitRequested()) {
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (frames == 0) dt = 1.0f / 60;
    if (!o.screenshot.empty() && !shotRequested &&
        std::chrono::duration<float>(now - start).count() >= o.screenshotAfter) {
      shotRequested = true;
      window.RequestScreenshot(o.screenshot, [&](bool ok, const std::string& error) {
        if (!ok) {
          std::fprintf(stderr, "morvantis: screenshot failed: %s\n", error.c_str());
          run.status = 1;
        }
        engine.RequestQuit();
      });
    }
    auto t0 = Clock::now();
    // Benchmark frames advance the game by a steady 60 Hz, so every run plays the same amount.
    engine.Tick(o.benchmarkFrames > 0 ? 1.0f / 60 : dt);
    auto t1 = Clock::now();
    if (o.customise && scenes.game)
      if (auto* entry =
              dynamic_cast<engine::ui::Button*>(m::ui::FindControl(engine.scene(), "Customise"))) {
        entry->Press();
        o.customise = false;
      }
    scenes.SwitchIfAsked();
    if (frames == 0) Mark(launched, "first game frame");
    if (frames == 0)
      run.firstGameFrameMs = std::chrono::duration<double, std::milli>(t1 - launched).count();
    ++frames;
    if (o.benchmarkFrames > 0) {
      if (frames == 1) run.cpuStart = CpuSeconds();
      if (frames > 1) {
        run.frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (renderer.stats().reused) ++run.unchangedFrames;
        if (renderer.stats().partial) ++run.partialFrames;
        if (renderer.stats().moving) ++run.movingFrames;
        if (!renderer.framePresented()) ++run.unpresentedFrames;
      }
      if (frames >= o.benchmarkFrames + 1) break;
    }
  }
}

// The benchmark's one JSON line.
void PrintBenchmark(RunRecord& run, double firstFrameMs, const engine::RenderSystem& renderer,
                    engine::Window& window) {
  auto& frameMs = run.frameMs;
  std::sort(frameMs.begin(), frameMs.end());
  auto pct = [&](double p) {
    if (frameMs.empty()) return 0.0;
    size_t i = static_cast<size_t>(p * static_cast<double>(frameMs.size() - 1) + 0.5);
    return frameMs[std::min(i, frameMs.size() - 1)];
  };
  double cpuMs = (CpuSeconds() - run.cpuStart) * 1000.0 / std::max<size_t>(1, frameMs.size());
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf(
      "{\"frames\":%zu,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"max_ms\":%.3f,\"cpu_ms_per_frame\":%."
      "3f,\"first_frame_ms\":%.1f,\"first_game_frame_ms\":%.1f,\"peak_rss_mib\":%.1f,"
      "\"unchanged_frames\":%ld,\"partial_frames\":%ld,\"unpresented_frames\":%ld,"
      "\"moving_frames\":%ld,"
      "\"draw_calls\":%d,\"triangles\":%d,"
      "\"width\":%d,\"height\":%d,"
      "\"msaa\":%d,\"renderer\":\"%s\"}\n",
      frameMs.size(), pct(0.5), pct(0.95), frameMs.empty() ? 0.0 : frameMs.back(), cpuMs,
      firstFrameMs, run.firstGameFrameMs, ru.ru_maxrss / 1024.0, run.unchangedFrames,
      run.partialFrames, run.unpresentedFrames, run.movingFrames, renderer.stats().drawCalls,
      renderer.stats().triangles, window.width(), window.height(), renderer.msaaSamples(),
      window.glRenderer().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const auto launched = Clock::now();
  engine::Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  LaunchOptions o = ParseOptions(argc, argv);
  SetUpPlatform(o);
  std::vector<ScriptStep> script;
  if (!LoadScript(o.scriptFile, script)) return 2;
  ApplyStoredSettings(o);
  if (!LoadCatalogue()) return 1;
  Mark(launched, "catalogue");

  engine::Engine engine;
  std::unique_ptr<engine::Window> window = OpenWindow(engine, o);
  if (!window) return 1;
  Mark(launched, "window");
  // The script's input goes in after the window's, before the interface reads it.
  std::unique_ptr<ScriptDriver> driver;
  if (!o.scriptFile.empty())
    driver = std::make_unique<ScriptDriver>(engine, *window, std::move(script), launched);
  engine::RenderSystem renderer(engine, RenderOptions(o.quality));
  engine::ui::UISystem uiSystem(engine, true);
  Mark(launched, "systems");

  const double firstFrameMs = ShowLoadingFrame(engine, launched);
  // The catalogue's icons, drawn once for each item's data and kept in the cache folder (benchmark
  // runs leave them out, so their figures compare).
  if (o.benchmarkFrames == 0) {
    m::customise::MakeMissingIcons(engine, *window, *m::Catalogue::Current());
    Mark(launched, "icons");
  }
  // The sound device opens after the first frame (probing for a sound card can take a while).
  engine::AudioSystem audio(engine, engine::AudioBackendKind::Device);
  SayAudioBackend(audio);
  Mark(launched, "audio");

  Scenes scenes(engine, SceneOptions(o, *window, renderer));
  if (driver)
    driver->inState = [&scenes](const std::string& state) {
      return state == "play" && scenes.game && scenes.game->PlayUnderWay();
    };
  scenes.RegisterChallengeEntry();
  RegisterScreens();
  if (!StartScene(scenes, o)) return 1;
  Mark(launched, "scene");
  window->OnFocusChanged += [&](bool focused) { scenes.FocusChanged(focused); };
  // F11 and Alt+Enter keep the stored setting (and so the settings screen's switch) in step.
  window->OnFullscreenChanged +=
      [](bool on) { m::Setting::Set(m::Setting::FullScreen, on ? 1 : 0); };

  RunRecord run;
  RunLoop(engine, *window, renderer, scenes, o, launched, run);
  if (o.benchmarkFrames > 0) PrintBenchmark(run, firstFrameMs, renderer, *window);
  if (o.listControls)
    for (auto* control : m::ui::PressableControls(engine.scene()))
      std::printf("%s\n", control->controlName.c_str());
  if (driver && driver->failures() > 0) run.status = 1;
  engine::FrameProfile::Report();
  scenes.game.reset();
  return run.status;
}
