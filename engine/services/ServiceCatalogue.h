#pragma once
// What the game service knows about one game, as its publisher configured it: the achievements
// (identifier, texts per language, steps, hidden at first, points, icon) and the leaderboards
// (identifier, texts per language). Read from an authored JSON document; a bad document is refused
// with one message "FILE: FIELD: PROBLEM".
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::services {

// Texts of one item by language code ("en", "es", ...).
using LocalizedText = std::map<std::string, std::string>;

struct AchievementDef {
  std::string id;  // the service identifier
  LocalizedText name;
  LocalizedText description;
  int steps = 0;        // 0: unlocked at once; otherwise the steps that complete it
  bool hidden = false;  // hidden until revealed or unlocked
  int points = 0;       // point value shown by the service
  std::string icon;     // a glyph drawn on the achievement's badge (a few letters)
  bool incremental() const { return steps > 0; }
};

struct LeaderboardDef {
  std::string id;
  LocalizedText name;
};

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ServiceCatalogue {
  // The language used when a text is missing in the one asked for.
  std::string fallbackLanguage = "en";
  std::vector<AchievementDef> achievements;
  std::vector<LeaderboardDef> leaderboards;
  // The texts of the service's own screens, by language then key.
  std::map<std::string, LocalizedText> labels;

  // Parses the document; `source` names it in errors. Throws CatalogueError.
  static ServiceCatalogue Parse(const std::string& text, const std::string& source);

  const AchievementDef* FindAchievement(const std::string& id) const;
  const LeaderboardDef* FindLeaderboard(const std::string& id) const;
  // The text in `language`, else in the fallback language, else empty.
  std::string Text(const LocalizedText& text, const std::string& language) const;
  // A label of the screens in `language` (the key itself when there is none).
  std::string Label(const std::string& key, const std::string& language) const;
};

}  // namespace engine::services
