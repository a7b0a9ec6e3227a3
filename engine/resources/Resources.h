#pragma once
// Text and data resources from the assets folder, by name: Load("localization") reads
// "<assets>/localization.json" (or the first file named "localization.*"), Load("catalogue/coins")
// reads "<assets>/catalogue/coins.json". Names are relative paths inside the assets folder only.
#include <optional>
#include <string>

namespace engine {

class Resources {
 public:
  // The assets folder: MORVANTIS_ASSETS, else ../share/morvantis/assets next to the program,
  // else the source tree's assets folder.
  static const std::string& Root();
  static void SetRoot(std::string root);
  static std::optional<std::string> Load(const std::string& name);
  // Full path of a resource file, or empty when there is none.
  static std::string PathOf(const std::string& name);
};

}  // namespace engine
