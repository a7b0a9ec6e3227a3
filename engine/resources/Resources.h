#pragma once
// Text and data resources from the assets folder, by name: Load("localization") reads
// "<assets>/localization.json" (or the first file named "localization.*"), Load("catalogue/coins")
// reads "<assets>/catalogue/coins.json". Names are relative paths inside the assets folder only.
#include <optional>
#include <string>

namespace engine {

class Resources {
 public:
  // The assets folder: the program's environment variable NAME_ASSETS, else
  // ../share/NAME/assets next to the program (NAME the application name), else the assets folder
  // of the source tree it was built from.
  static const std::string& Root();
  static void SetRoot(std::string root);
  static std::optional<std::string> Load(const std::string& name);
  // Full path of a resource file, or empty when there is none.
  static std::string PathOf(const std::string& name);
};

}  // namespace engine
