/*
 * Keeps two tables keyed by menu entry name, one of screen builders and one of plain actions.
 * Registering stores into a table and replaces what the name held before; a lookup hands back a
 * pointer into the table, or nullptr. No name is checked against the fixed list of entries.
 */
#include "game/ui/ScreenRegistry.h"

#include <map>

namespace com::quennerbolt::morvantis::ui {

namespace {
// A function-local static is built on first use, so a registration made during another file's
// static initialisation still finds the map.
std::map<std::string, ScreenBuilder>& Builders() {
  static std::map<std::string, ScreenBuilder> b;
  return b;
}
std::map<std::string, std::function<void()>>& Actions() {
  static std::map<std::string, std::function<void()>> a;
  return a;
}
}  // namespace

const std::vector<std::string>& ExtraScreenNames() {
  static const std::vector<std::string> names = {"challenge", "lan", "customise", "achievements",
                                                 "leaderboards"};
  return names;
}

void RegisterScreen(const std::string& entry, ScreenBuilder build) {
  Builders()[entry] = std::move(build);
}

void RegisterMenuAction(const std::string& entry, std::function<void()> action) {
  Actions()[entry] = std::move(action);
}

const ScreenBuilder* RegisteredScreen(const std::string& entry) {
  auto it = Builders().find(entry);
  // An entry holding an empty function counts as not registered. The pointer stays valid until
  // ClearRegisteredScreens; registering the name again changes the function behind it.
  return it == Builders().end() || !it->second ? nullptr : &it->second;
}

const std::function<void()>* RegisteredAction(const std::string& entry) {
  auto it = Actions().find(entry);
  return it == Actions().end() || !it->second ? nullptr : &it->second;
}

void ClearRegisteredScreens() {
  Builders().clear();
  Actions().clear();
}

}  // namespace com::quennerbolt::morvantis::ui
