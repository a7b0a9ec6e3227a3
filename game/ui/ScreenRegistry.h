#pragma once
// Screens that other parts of the game add to the main menu. The menu has an entry for each of
// these names; an entry whose screen is not registered shows disabled.
//
//   "challenge"     the challenge mode          "lan"           the local-network lobby
//   "customise"     the customisation screens   "achievements"  the service's achievements
//   "leaderboards"  the service's leaderboards
//
// A screen registers a builder before the game scene is made (game/scene/ExtraScreens.cpp lists
// them). The builder makes its screen under `context.parent` with the widget kit (one object: a
// MakeScreen canvas) and returns it; the menu gives it the fade in and out, and Escape and
// `context.back()` bring the menu back. An entry may instead register an action only (a screen of
// the game service that is not ours): pressing the entry runs it.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace com::quennerbolt::morvantis {
class MatchController;
}

namespace com::quennerbolt::morvantis::ui {

struct ScreenContext {
  engine::Scene* scene = nullptr;
  // Where the screen goes (the screens' root).
  engine::Transform* parent = nullptr;
  MatchController* match = nullptr;
  // Leaves the screen: its fade-out, then the main menu.
  std::function<void()> back;
  // Starts the match set up on the match controller and shows the in-game interface.
  std::function<void()> startMatch;
};

using ScreenBuilder = std::function<engine::GameObject*(const ScreenContext&)>;

// The menu entries other parts fill, in the menu's order.
const std::vector<std::string>& ExtraScreenNames();

void RegisterScreen(const std::string& entry, ScreenBuilder build);
void RegisterMenuAction(const std::string& entry, std::function<void()> action);
const ScreenBuilder* RegisteredScreen(const std::string& entry);
const std::function<void()>* RegisteredAction(const std::string& entry);
// Tests: forget every registration.
void ClearRegisteredScreens();

}  // namespace com::quennerbolt::morvantis::ui
