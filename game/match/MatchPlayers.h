#pragma once
// The two players of a match.
#include <array>
#include <memory>

#include "game/match/Player.h"

namespace com::quennerbolt::morvantis {

class IMatchPlayers {
 public:
  virtual ~IMatchPlayers() = default;
  // The player at an index (0 or 1; another index fails with std::out_of_range).
  virtual std::shared_ptr<Player> operator[](int index) const = 0;
  virtual void Set(int index, std::shared_ptr<Player> player) = 0;
  // The same two players in the opposite order.
  virtual void Swap() = 0;
};

class MatchPlayers : public IMatchPlayers {
 public:
  // Builds the pair from the stored settings; with one person, player 1 is the computer.
  explicit MatchPlayers(bool isSinglePlayer);
  // Takes the two players as they are.
  MatchPlayers(std::shared_ptr<Player> one, std::shared_ptr<Player> two);

  std::shared_ptr<const ui::ColorTemplateList> colorList;
  std::array<std::shared_ptr<Player>, 2> Players;

  std::shared_ptr<Player> operator[](int index) const override;
  void Set(int index, std::shared_ptr<Player> player) override;
  void Swap() override;

  // Player 0 from player one's settings, player 1 from player two's. A stored colour beyond the
  // list falls back to its key's default (logged); when player two's colour equals player one's,
  // player two takes the nearest other scheme.
  std::shared_ptr<Player> GetPlayer(int index) const;
  // The scheme next to `colour` (the one after it, or before it at the end of the list).
  static int NearestOtherColour(int colour, int length);
  // A colour of the list other than player 0's, drawn among those that stand apart from it
  // (CIE76 ΔE at least kDistinctColours; the farthest when none does); the list must hold at
  // least two colours.
  const ui::ColorTemplate* GetCPUColor() const;
  static constexpr float kDistinctColours = 60;
  // CIE76 distance of two schemes' image colours.
  static float ColourDistance(const ui::ColorTemplate& a, const ui::ColorTemplate& b);
};

}  // namespace com::quennerbolt::morvantis
