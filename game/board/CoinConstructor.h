#pragma once
// Gives the coin the size, mass and material of the chosen coin.
#include <memory>

#include "engine/core/GameObject.h"
#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis {

enum class CoinType : int32_t { Demonstration = 0, Render = 1 };

class CoinConstructor : public engine::Behaviour {
 public:
  CoinType coinType = CoinType::Render;
  engine::Vector3 defaultScale{1, 1, 1};
  CoinDescriptionPtr descriptor;
  std::shared_ptr<const CoinDescriptionList> coinList;
  bool coinSet = false;
  CoinDescriptionPtr oldDescriptor;

  void Awake() override;
  void SetDescription(CoinDescriptionPtr description);
  // A coin drawn at random, or the stored "SelectedCoin" (−1: drawn) when coinId < 0, else the
  // coin at coinId.
  void UpdateCoin(bool random, int coinId);
  void ApplyTemplate();
  float scaleXY() const;
  float scaleZ() const;

 private:
  CoinDescriptionPtr Pick(int index) const;
  CoinDescriptionPtr Draw() const;
  // The stored "SelectedCoin", checked against the coin list (−1: draw one).
  int StoredChoice() const;
};

}  // namespace com::quennerbolt::morvantis
