#pragma once
// The keys of every stored setting and counter, so that code never spells a key twice, and the
// default each reader passes for an absent key.
#include <string>

namespace com::quennerbolt::morvantis {

class Setting {
 public:
  // Each holds the text of its own name, except ControlSensitiviry ("ControlSensitivity").
  static inline const std::string AILevel = "AILevel";
  static inline const std::string BoardIndex = "BoardIndex";
  static inline const std::string CameraIndex = "CameraIndex";
  static inline const std::string CoinResource = "CoinResource";
  static inline const std::string DragToShoot = "DragToShoot";
  static inline const std::string ExpireControlsTimer = "ExpireControlsTimer";
  static inline const std::string FPS = "FPS";
  static inline const std::string Head2Head = "Head2Head";
  static inline const std::string HighFPS = "HighFPS";
  static inline const std::string PinType = "PinType";
  static inline const std::string MatchTime = "MatchTime";
  static inline const std::string TurnTimer = "TurnTimer";
  static inline const std::string Formation = "Formation";
  static inline const std::string Introduction = "Introduction";
  static inline const std::string PlayerOneName = "PlayerOneName";
  static inline const std::string PlayerTwoName = "PlayerTwoName";
  static inline const std::string PlayerOneColor = "PlayerOneColor";
  static inline const std::string PlayerTwoColor = "PlayerTwoColor";
  static inline const std::string PlayerOneAlternateColor = "PlayerOneAlternateColor";
  static inline const std::string PlayerTwoAlternateColor = "PlayerTwoAlternateColor";
  static inline const std::string RemotePlayerColor = "RemotePlayerColor";
  static inline const std::string RemotePlayerAlternateColor = "RemotePlayerAlternateColor";
  static inline const std::string SelectedCoin = "SelectedCoin";
  static inline const std::string Turbo = "Turbo";
  static inline const std::string Vibration = "Vibration";
  static inline const std::string Volume = "Volume";
  static inline const std::string VSync = "VSync";
  static inline const std::string Flicks = "Flicks";
  static inline const std::string SinglePlayerVictories = "SinglePlayerVictories";
  static inline const std::string SinglePlayerGoals = "SinglePlayerGoals";
  static inline const std::string SinglePlayerVictoriesInARow = "SinglePlayerVictoriesInARow";
  static inline const std::string ControlSensitiviry = "ControlSensitivity";
  static inline const std::string EnableBoost = "EnableBoost";

  // The default every reader of a key passes. Where readers of one key differ ("Turbo": 0 after
  // a goal, −1 on resume) both are given; only the value 1 switches such a flag on.
  struct Default {
    static constexpr int AILevel = 1;
    static constexpr int BoardIndex = -1;
    static constexpr int CameraIndex = 1;
    static constexpr int CoinResource = 0;
    static constexpr int Head2Head = -1;
    static constexpr int PinType = -1;
    static constexpr int MatchTime = 3;
    static constexpr int TurnTimer = 15;
    static constexpr int Formation = -1;
    static inline const std::string PlayerOneName = "";
    static inline const std::string PlayerTwoName = "";
    static constexpr int PlayerOneColor = 0;
    static constexpr int PlayerTwoColor = 0;
    static constexpr int PlayerOneAlternateColor = 0;
    static constexpr int PlayerTwoAlternateColor = 0;
    static constexpr int SelectedCoin = -1;
    static constexpr int TurboAfterGoal = 0;
    static constexpr int TurboOnResume = -1;
    static constexpr int Vibration = -1;
    static constexpr int Volume = 9;
    static constexpr int Flicks = 0;
    static constexpr int SinglePlayerVictories = 0;
    static constexpr int SinglePlayerGoals = 0;
    static constexpr int SinglePlayerVictoriesInARow = 0;
    static constexpr int ControlSensitiviry = 3;
    static constexpr int EnableBoost = 1;
  };

  // Typed readers of the keys the match reads, each passing the table's default.
  static int GetAILevel();
  static int GetMatchTime();
  static int GetTurnTimer();
  static int GetCameraIndex();
  static int GetVolume();
  static int GetControlSensitivity();
  // Stored flags: only the value 1 means on.
  static bool IsOn(const std::string& key, int defaultValue);
};

class Constants {
 public:
  // The user record, appended to the persistent data folder.
  static inline const std::string UserPreferences = "/user_prefs.db";
};

}  // namespace com::quennerbolt::morvantis
