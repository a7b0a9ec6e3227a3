#include "game/match/TurnPanelPlacement.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/match/Controller.h"
#include "game/match/IBaseGameController.h"
#include "game/match/MatchCameraController.h"

namespace com::quennerbolt::morvantis {

namespace {
constexpr float kGrowth = 1.35f;  // the goal announcement's largest scale, with a little room
}  // namespace

void TurnPanelPlacement::Awake() {
  if (rect_) return;
  rect_ = GetComponent<engine::ui::RectTransform>();
  if (rect_) home = rect_->anchoredPosition;
}

void TurnPanelPlacement::Place() {
  if (!rect_) Awake();
  if (!rect_) return;
  rect_->anchoredPosition.y = home.y;  // the animation owns x
  if (!banner || !banner->activeInHierarchy()) return;
  engine::Camera* cam = matchCamera && matchCamera->cam ? matchCamera->cam : engine::Camera::main();
  IBaseGameController* game = Controller::Instance();
  if (!cam || !game || !game->CurrentCoin()) return;
  const engine::Vector3 coin = cam->WorldToScreenPoint(QRX::CoinPosition());
  if (coin.z <= 0) return;
  const float height = static_cast<float>(engine::Platform::ScreenHeight());
  const float pad = margin * height;
  // The banner at the largest its announcements grow it (1.3 × about its middle), so a banner
  // that grows after it was placed still leaves the coin clear.
  engine::ui::ScreenRect r = rect_->screenRect();
  r.y -= r.height * (kGrowth - 1) * 0.5f;
  r.height *= kGrowth;
  // The banner may slide across the whole width: only its height band matters.
  if (coin.y < r.y - pad || coin.y > r.y + r.height + pad) return;
  const float above = coin.y + pad;             // the banner's bottom edge if moved up
  const float below = coin.y - pad - r.height;  // its bottom edge if moved down
  const float roomAbove = height - (above + r.height), roomBelow = below;
  const float target = roomAbove >= roomBelow ? above : below;
  const float unitsPerPixel = 1.0f / std::max(rect_->pixelScale().y, 1e-6f);
  rect_->anchoredPosition.y = home.y + (target - r.y) * unitsPerPixel;
}

}  // namespace com::quennerbolt::morvantis
