#pragma once
// The game bar: the players' names, colours and score labels, and the goal posts in the colours
// of the players who attack them.
#include <array>

#include "engine/core/GameObject.h"
#include "game/board/Catalogue.h"
#include "game/match/MatchDisplayLink.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui

namespace com::quennerbolt::morvantis {

class FieldConstructor;
class Wall;

class GameBarController : public MatchDisplayWidget {
 public:
  std::array<engine::ui::Text*, 2> playerText{};
  std::array<engine::ui::Image*, 2> playerImage{};
  std::array<engine::ui::Text*, 2> playerScore{};
  FieldConstructor* fieldConstructor = nullptr;  // the board's dresser

  void Awake() override;

 protected:
  void OnMatchEvent(const MatchEvent& e) override;

 private:
  void ShowPlayers();
  static void PaintPosts(const std::vector<Wall*>& posts, const MaterialPtr& material,
                         engine::Color color);
};

}  // namespace com::quennerbolt::morvantis
