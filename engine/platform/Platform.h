#pragma once
// What the game asks of the device: its data folder, language, version, screen, browser, vibration.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class SystemLanguage { English, Spanish, Portuguese, Other };

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Platform {
 public:
  // Who the program is, given once at start-up before anything else asks: `name` names its data
  // folder, its installed assets (../share/NAME/assets next to the program) and the prefix of its
  // environment variables (NAME_QUALITY for the key "QUALITY", upper case); Version() reports
  // `version`. Until then the name is "engine" and the version "0".
  static void SetApplication(std::string name, std::string version);
  static std::string ApplicationName();
  // The name of the program's environment variable for `key` (application "tabletop", key
  // "QUALITY": "TABLETOP_QUALITY") and its value (null when unset or empty).
  static std::string EnvironmentName(const std::string& key);
  static const char* Environment(const std::string& key);

  // The persistent data folder: --data-dir, else $XDG_DATA_HOME/NAME, else ~/.local/share/NAME
  // (NAME the application name).
  static const std::string& DataPath();
  static void SetDataPath(std::string path);
  // The folder for things the program can make again (generated pictures): $XDG_CACHE_HOME/NAME,
  // else ~/.cache/NAME, else NAME-cache in the data folder.
  static std::string CachePath();

  // From LC_ALL, LC_MESSAGES or LANG; tests may override it.
  static SystemLanguage Language();
  static void SetLanguage(SystemLanguage language);

  static std::string Version();
  static std::string PlatformName() { return "Linux"; }

  // Opens an address with the desktop's browser (xdg-open); only http and https addresses.
  static bool OpenURL(const std::string& url);
  static void Vibrate();
  static int VibrationCount();
  static void Quit();
  static bool QuitRequested();
  static void SetQuitHandler(std::function<void()> handler);

  // Screen in pixels (the window, or 1280×720 headless).
  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSize(int width, int height);
  static float Dpi();
  static void SetDpi(float dpi);
  // The area not covered by notches and rounded corners (the whole screen on a desktop).
  static Rect SafeArea();
  static std::vector<Rect> Cutouts();
  static void SetSafeArea(Rect safe, std::vector<Rect> cutouts);
};

}  // namespace engine
