/*
 * Keeps a registry of coins so that code holding just a scene object can get back to its
 * container. The constructor appends to both static lists and Unlist erases the same index from
 * both, which keeps them paired. Destroy and the destructor both go through Unlist, and the second
 * call finds nothing to remove.
 */
#include "game/board/CoinContainer.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/board/CoinAudioManager.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinController.h"

namespace com::quennerbolt::morvantis {

std::vector<engine::GameObject*> CoinContainer::CoinList;
std::vector<CoinContainer*> CoinContainer::CoinContainerList;

CoinContainer::CoinContainer(engine::GameObject* coin) : Coin(coin) {
  Body = coin->GetComponent<engine::Rigidbody>();
  Collider = coin->GetComponent<engine::Collider>();
  Controller = coin->GetComponent<CoinController>();
  Constructor = coin->GetComponent<CoinConstructor>();
  CoinContainerList.push_back(this);
  CoinList.push_back(coin);
}

CoinContainer::~CoinContainer() { Unlist(); }

void CoinContainer::Unlist() {
  auto it = std::find(CoinContainerList.begin(), CoinContainerList.end(), this);
  if (it == CoinContainerList.end()) return;
  size_t i = static_cast<size_t>(it - CoinContainerList.begin());
  CoinContainerList.erase(it);
  if (i < CoinList.size()) CoinList.erase(CoinList.begin() + static_cast<long>(i));
}

CoinContainer* CoinContainer::From(const engine::GameObject* coin) {
  for (size_t i = 0; i < CoinList.size() && i < CoinContainerList.size(); ++i)
    if (CoinList[i] == coin) return CoinContainerList[i];
  return nullptr;
}

void CoinContainer::Destroy(float delay) {
  // Done at once rather than after the delay, so From no longer returns a coin that is waiting to
  // be destroyed.
  Unlist();
  if (Coin) Coin->scene().Destroy(Coin, delay);
}

void CoinContainer::Pause() {
  if (!Coin) return;
  if (auto* audio = Coin->GetComponent<CoinAudioManager>()) audio->Pause();
}

}  // namespace com::quennerbolt::morvantis
