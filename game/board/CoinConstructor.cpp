/*
 * Picks a coin description and applies it to the coin's object as mass, scale and material. Awake,
 * SetDescription and UpdateCoin each set descriptor and then call ApplyTemplate, which skips a
 * description it has already applied. UpdateCoin also sets coinSet, so an Awake that runs later
 * keeps that choice.
 */
#include "game/board/CoinConstructor.h"

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/board/SurfaceRenderer.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

CoinDescriptionPtr CoinConstructor::Draw() const {
  if (!coinList || coinList->list.empty()) return nullptr;
  return coinList->list[static_cast<size_t>(
      engine::Random::Range(0, static_cast<int>(coinList->list.size())))];
}

CoinDescriptionPtr CoinConstructor::Pick(int index) const {
  if (!coinList || coinList->list.empty()) return nullptr;
  // −1 is the random choice; an index beyond the list is treated the same way.
  if (index < 0 || index >= static_cast<int>(coinList->list.size())) return Draw();
  return coinList->list[static_cast<size_t>(index)];
}

int CoinConstructor::StoredChoice() const {
  // Without a list the raw setting is returned, which is harmless to Pick since it yields null in
  // that case.
  return coinList
             ? Setting::GetIndex(Setting::SelectedCoin, static_cast<int>(coinList->list.size()))
             : Setting::Get(Setting::SelectedCoin);
}

void CoinConstructor::Awake() {
  if (coinType == CoinType::Render && !coinSet) descriptor = Pick(StoredChoice());
  ApplyTemplate();
}

void CoinConstructor::SetDescription(CoinDescriptionPtr description) {
  descriptor = std::move(description);
  ApplyTemplate();
}

void CoinConstructor::UpdateCoin(bool random, int coinId) {
  if (random)
    descriptor = Draw();
  else if (coinId < 0)
    descriptor = Pick(StoredChoice());
  else
    descriptor = Pick(coinId);
  ApplyTemplate();
  coinSet = true;
}

// The default scale times the ratio to the list's default size: diameter 25 against a default of
// 20, with defaultScale.x at 2, gives 2.5. Lacking a descriptor or list, the default scale is used
// unchanged.
float CoinConstructor::scaleXY() const {
  if (!descriptor || !coinList) return defaultScale.x;
  return descriptor->diameter / coinList->defaultDiameter * defaultScale.x;
}
float CoinConstructor::scaleZ() const {
  if (!descriptor || !coinList) return defaultScale.y;
  return descriptor->height / coinList->defaultHeight * defaultScale.y;
}

void CoinConstructor::ApplyTemplate() {
  // Pointers are compared, not contents, so editing a description in place does not reapply it. A
  // null descriptor leaves the coin as it was.
  if (!descriptor || descriptor == oldDescriptor) return;
  if (auto* rb = GetComponent<engine::Rigidbody>(); rb && coinList)
    rb->SetMass(coinList->BalancedWeight(descriptor->weight));
  transform().SetLocalScale({scaleXY(), scaleXY(), scaleZ()});
  if (auto* r = GetComponentInChildren<SurfaceRenderer>(true))
    r->SetMaterial(coinType == CoinType::Render ? descriptor->material : descriptor->demonstration,
                   false);
  oldDescriptor = descriptor;
}

}  // namespace com::quennerbolt::morvantis
