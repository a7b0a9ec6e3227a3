#pragma once
// Every stored setting and small counter as a typed key: its text, the default a reader gets for
// an absent key, and the range a stored value must lie in. Code reads and writes settings only
// through these keys (Setting::Get / Setting::Set), never by spelling a key or a default.
//
//   int minutes = Setting::Get(Setting::MatchTime);       // 3 on a fresh store
//   if (Setting::IsOn(Setting::Turbo)) ...                // only the value 1 is on
//   Setting::Set(Setting::CameraIndex, 2);
//
// A stored value outside its key's range, or of another type (a text under an integer key), is
// logged once and the key's default is used instead; nothing is written back. Indices into
// authored lists (boards, coins, colours...) are range-checked here against the largest list the
// catalogue may hold; their readers check them against the list itself.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace com::quennerbolt::morvantis {

// A stored 32-bit integer setting.
struct IntSetting {
  const char* name;
  int32_t defaultValue;
  int32_t min;
  int32_t max;
  constexpr bool Contains(int64_t v) const { return v >= min && v <= max; }
};

// A stored text setting of at most maxLength bytes.
struct TextSetting {
  const char* name;
  const char* defaultValue;
  size_t maxLength;
};

class Setting {
  static constexpr int32_t kCount = std::numeric_limits<int32_t>::max();
  // The largest index into an authored list (the catalogue holds at most 256 entries a list).
  static constexpr int32_t kIndex = 255;

 public:
  // ---- the keys of the game's settings (each text equals its member's name, except
  // ControlSensitiviry, which is "ControlSensitivity") ----
  static constexpr IntSetting AILevel{"AILevel", 1, 1, 5};
  // −1: a board drawn at random at every refresh.
  static constexpr IntSetting BoardIndex{"BoardIndex", -1, -1, kIndex};
  static constexpr IntSetting CameraIndex{"CameraIndex", 1, 0, kIndex};
  static constexpr IntSetting CoinResource{"CoinResource", 0, 0, kCount};
  // Declared settings of the options screen without effect on play.
  static constexpr IntSetting DragToShoot{"DragToShoot", 0, -1, 1};
  static constexpr IntSetting ExpireControlsTimer{"ExpireControlsTimer", 0, -1, 3600};
  static constexpr IntSetting FPS{"FPS", 0, -1, 1000};
  // 1: in a two-person match the view turns by 180° while player 1 is in charge.
  static constexpr IntSetting Head2Head{"Head2Head", -1, -1, 1};
  static constexpr IntSetting HighFPS{"HighFPS", 0, -1, 1};
  static constexpr IntSetting PinType{"PinType", -1, -1, kIndex};
  // Minutes of a match, seconds of a turn.
  static constexpr IntSetting MatchTime{"MatchTime", 3, 1, 120};
  static constexpr IntSetting TurnTimer{"TurnTimer", 15, 1, 600};
  static constexpr IntSetting Formation{"Formation", -1, -1, kIndex};
  static constexpr IntSetting Introduction{"Introduction", 0, -1, 1};
  // Empty: the localised "label-playerOne" / "label-playerTwo".
  static constexpr TextSetting PlayerOneName{"PlayerOneName", "", 128};
  static constexpr TextSetting PlayerTwoName{"PlayerTwoName", "", 128};
  // Colour schemes, indices into the player colour list. Player two's default differs from player
  // one's, and equal stored colours give player two the nearest other scheme (MatchPlayers).
  static constexpr IntSetting PlayerOneColor{"PlayerOneColor", 0, 0, kIndex};
  static constexpr IntSetting PlayerTwoColor{"PlayerTwoColor", 1, 0, kIndex};
  static constexpr IntSetting PlayerOneAlternateColor{"PlayerOneAlternateColor", 0, 0, kIndex};
  static constexpr IntSetting PlayerTwoAlternateColor{"PlayerTwoAlternateColor", 0, 0, kIndex};
  static constexpr IntSetting RemotePlayerColor{"RemotePlayerColor", 0, 0, kIndex};
  static constexpr IntSetting RemotePlayerAlternateColor{"RemotePlayerAlternateColor", 0, 0,
                                                         kIndex};
  static constexpr IntSetting SelectedCoin{"SelectedCoin", -1, -1, kIndex};
  // Flags: only 1 is on (the two readers of "Turbo" once passed 0 and −1; both mean off).
  static constexpr IntSetting Turbo{"Turbo", 0, -1, 1};
  static constexpr IntSetting Vibration{"Vibration", -1, -1, 1};
  // Master volume in tenths.
  static constexpr IntSetting Volume{"Volume", 9, 0, 10};
  static constexpr IntSetting VSync{"VSync", 0, -1, 1};
  static constexpr IntSetting Flicks{"Flicks", 0, 0, kCount};
  static constexpr IntSetting SinglePlayerVictories{"SinglePlayerVictories", 0, 0, kCount};
  static constexpr IntSetting SinglePlayerGoals{"SinglePlayerGoals", 0, 0, kCount};
  static constexpr IntSetting SinglePlayerVictoriesInARow{"SinglePlayerVictoriesInARow", 0, 0,
                                                          kCount};
  // The exponent of the shot's power curve is (5 − value) × 0.5 + 1: positive up to 6.
  static constexpr IntSetting ControlSensitiviry{"ControlSensitivity", 3, 0, 6};
  static constexpr IntSetting EnableBoost{"EnableBoost", 1, -1, 1};

  // ---- keys of the screens, services and language ----
  // A language code of the texts; empty: chosen from the system language at the first run.
  static constexpr TextSetting CurrentLanguage{"CurrentLanguage", "", 16};
  static constexpr IntSetting PrivacyPolicy{"PrivacyPolicy", 0, 0, 1};
  static constexpr IntSetting WhatsNew{"WhatsNew", 0, 0, kCount};
  static constexpr IntSetting GameStarts{"GameStarts", 0, 0, kCount};
  static constexpr IntSetting SPStarts{"SPStarts", 0, 0, kCount};
  static constexpr IntSetting TPStarts{"TPStarts", 0, 0, kCount};
  static constexpr IntSetting UserReviewEventCount{"UserReview.EventCount", 0, 0, kCount};
  static constexpr IntSetting UserReviewCurrentScale{"UserReview.CurrentScale", 0, 0, kCount};
  static constexpr IntSetting UserReviewHasVictory{"UserReview.HasVictory", 0, 0, 1};
  // 1 once the player answered "Never" in the review dialog: later flows end quietly.
  static constexpr IntSetting UserReviewNever{"UserReview.Never", 0, 0, 1};
  static constexpr IntSetting FieldTemplate{"FieldTemplate", -1, -1, kIndex};
  // The picture quality of the next start (0 automatic, 1 low, 2 high); the full-screen window.
  static constexpr IntSetting Quality{"Quality", 0, 0, 2};
  static constexpr IntSetting FullScreen{"FullScreen", 0, 0, 1};
  // 1 once the analytics screen event of that name has been sent.
  static constexpr IntSetting ScreenEvent(const char* name) { return {name, 0, 0, 1}; }

  /// The stored value, or the default when absent, out of range or not an integer (logged once
  /// per key and value). Costs one map look-up under the store's lock.
  static int32_t Get(const IntSetting& key);
  /// The stored text, or the default when absent, too long or not a text (logged likewise).
  static std::string Get(const TextSetting& key);
  /// Get(key) == 1.
  static bool IsOn(const IntSetting& key);
  /// A stored index into a list of `length` entries: Get(key) when below `length`, else the
  /// key's default (below `length` too, or 0), with a warning naming the key once per store and
  /// value. For the colour, coin, nail and formation choices.
  static int32_t GetIndex(const IntSetting& key, int length);
  /// Stores value; a value outside the key's range is logged as an error and not stored.
  static void Set(const IntSetting& key, int64_t value);
  static void Set(const TextSetting& key, const std::string& value);
  /// Drops the stored value: readers get the default again.
  static void Clear(const IntSetting& key);
  static void Clear(const TextSetting& key);
};

class Constants {
 public:
  // The user record, appended to the persistent data folder.
  static inline const std::string UserPreferences = "/user_prefs.db";
};

}  // namespace com::quennerbolt::morvantis
