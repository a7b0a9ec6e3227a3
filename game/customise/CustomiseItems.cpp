// The coin and nail-model lists of the customisation screen.
#include <fmt/format.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/board/Nail.h"
#include "game/board/CoinConstructor.h"
#include "game/board/Environment.h"
#include "game/customise/CustomiseScreen.h"
#include "game/customise/CustomizationCamera.h"
#include "game/customise/PreviewStrip.h"
#include "game/customise/Icons.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
#include "game/scene/MainGameSceneLook.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

namespace eui = engine::ui;

std::string L(const std::string& key) { return ui::LocaleManager::Localized(key); }

// The icon a coin's picture is kept under.
std::string CoinIcon(const Catalogue& cat, const CoinDescription& coin) {
  for (const auto& item : cat.coinItems)
    if (item->description.get() == &coin && !item->productIcon.empty()) return item->productIcon;
  return "icons/" + coin.text;
}

// Where the live pictures are made: far below the board, out of every other camera's reach.
const engine::Vector3 kCoinPreviewsAt{0, -300, 0};
const engine::Vector3 kFormationPreviewsAt{0, -300, 80};

// The coin the match plays with (the scene's coin of the rendered kind).
CoinConstructor* SceneCoin(engine::Scene& scene) {
  for (auto* c : scene.FindObjectsOfType<CoinConstructor>())
    if (c->coinType == CoinType::Render) return c;
  return nullptr;
}

// The nail of player one's side nearest the centre spot (the one the nail list shows close up).
engine::Vector3 NearestNail(Environment* board, const engine::Vector3& centre) {
  engine::Vector3 best = centre + engine::Vector3(0, 0, -2);
  float bestDistance = 1e9f;
  if (!board || !board->NailController) return best;
  for (auto* nail : board->NailController->gameObject().GetComponentsInChildren<NailTeam>()) {
    if (nail->team != 0) continue;
    const engine::Vector3 p = nail->transform().position();
    const float d = glm::length(p - centre);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

// The place `offset` away from `subject`, turned round the subject (in steps of 45°) until no nail
// stands near the line of sight or the camera (a close-up looks past the nails, not into one).
engine::Vector3 ClearEye(Environment* board, const engine::Vector3& subject,
                         const engine::Vector3& offset) {
  std::vector<engine::Vector3> nails;
  if (board && board->NailController)
    for (auto* n : board->NailController->gameObject().GetComponentsInChildren<NailTeam>())
      nails.push_back(n->transform().position());
  for (int step = 0; step < 8; ++step) {
    const engine::Vector3 eye =
        subject +
        engine::math::AngleAxis(45.0f * static_cast<float>(step), engine::math::Up) * offset;
    bool clear = true;
    for (const auto& n : nails) {
      // The nail's distance from the line of sight, between the camera and the subject.
      const engine::Vector3 along = subject - eye;
      const float t = glm::dot(n - eye, along) / glm::dot(along, along);
      if (t <= 0.05f || t >= 0.9f) continue;
      if (glm::length(eye + along * t - n) < 0.5f) clear = false;
    }
    if (clear) return eye;
  }
  return subject + offset;
}

// Where a subject shows best: the middle of the larger part of the window the screen's panel
// leaves free (right of it in a landscape window, above it in a portrait one), as viewport
// coordinates (0..1).
engine::Vector2 FreeViewportCentre(const eui::RectTransform* panel) {
  const float w = static_cast<float>(std::max(1, engine::Platform::ScreenWidth()));
  const float h = static_cast<float>(std::max(1, engine::Platform::ScreenHeight()));
  if (!panel) return {0.815f, 0.5f};
  const eui::ScreenRect r = panel->screenRect();
  const float right = std::max(0.0f, w - (r.x + r.width)),
              top = std::max(0.0f, h - (r.y + r.height));
  if (right * h >= top * w && right > 0) return {(r.x + r.width + right * 0.5f) / w, 0.5f};
  if (top > 0) return {0.5f, (r.y + r.height + top * 0.5f) / h};
  return {0.5f, 0.5f};
}

}  // namespace

// One viewpoint a list, in the order of the lists: the whole board (boards, formations), the coin
// and a nail close up, both sides' nails (colours, names). Each looks at its subject so that it
// shows in the middle of the part of the window the screen's panel leaves free.
std::vector<CustomizeCameraSetup> CustomiseScreen::Viewpoints() const {
  using engine::Vector3;
  const Vector3 centre = board_ ? board_->transform().position() : Vector3(0, 0, 0);
  Vector3 coin = centre + Vector3(0, 0.1f, 0);
  if (auto* c = SceneCoin(gameObject().scene())) coin = c->transform().position();
  const Vector3 nail = NearestNail(board_, centre);
  const engine::Vector2 at = FreeViewportCentre(panel_);
  float aside = (at.x * 2 - 1) * 0.74f, above = (at.y * 2 - 1) * 0.41f;
  if (auto* cam = engine::Camera::main()) {
    const float up = std::tan(cam->fieldOfView * 0.5f * engine::math::Deg2Rad);
    aside = (at.x * 2 - 1) * up * cam->aspect();
    above = (at.y * 2 - 1) * up;
  }
  using S = CustomizeCameraSetup;
  return {
      S::Looking(centre + Vector3(-12, 11, -10), centre, aside, above),              // boards
      S::Looking(ClearEye(board_, coin, {-1.5f, 1.9f, -1.8f}), coin, aside, above),  // coins
      S::Looking(ClearEye(board_, nail, {-1.3f, 1.5f, -1.8f}), nail, aside, above),  // nails
      S::Looking(centre + Vector3(-6, 15, -9), centre, aside, above),                // formations
      S::Looking(centre + Vector3(-10, 6.5f, -2), centre, aside, above),             // colours
      S::Looking(centre + Vector3(-10, 6.5f, -2), centre, aside, above),             // names
  };
}

std::string CustomiseScreen::CoinText(const CoinDescription& coin) {
  // The amount in its shortest general form (0.5, 25, 2), a space, the currency's name.
  return fmt::format("{} {}", coin.amount, coin.currencyName);
}

std::string CustomiseScreen::CoinFooter(const CoinDescription& coin) {
  return coin.country + " - " + std::to_string(coin.year);
}

void CustomiseScreen::ShowCoins() {
  ShowPage(coinsPage_);
  int stored = Setting::Get(Setting::SelectedCoin);
  if (stored >= static_cast<int>(catalogue_->coins->list.size())) stored = -1;
  for (size_t i = 0; i < coinButtons_.size(); ++i)
    MarkSelected(coinButtons_[i], static_cast<int>(i) - 1 == stored);
}

void CustomiseScreen::ShowNails() {
  ShowPage(nailsPage_);
  int stored = Setting::Get(Setting::PinType);
  if (stored >= catalogue_->pins.Length()) stored = -1;
  for (size_t i = 0; i < nailButtons_.size(); ++i)
    MarkSelected(nailButtons_[i], static_cast<int>(i) - 1 == stored);
}

void CustomiseScreen::BuildCoins(engine::Transform* parent) {
  const auto& coins = catalogue_->coins->list;
  BuildCoinPreviews();
  for (int i = -1; i < static_cast<int>(coins.size()); ++i) {
    std::string control = i < 0 ? "Coin/random" : "Coin/" + std::to_string(i);
    // The live model turning in the button takes the picture's place.
    eui::Button* b =
        i < 0
            ? ItemButton(parent, control, L("label-random"), "????", "", 0)
            : ItemButton(parent, control, CoinText(*coins[i]), CoinFooter(*coins[i]),
                         coinStrip_ ? "" : IconFile(*catalogue_, CoinIcon(*catalogue_, *coins[i])),
                         i + 1, coinStrip_ ? coinStrip_->CellSprite(i) : nullptr);
    b->onClick += [this, i] { ChooseCoin(i); };
    coinButtons_.push_back(b);
  }
}

// One cell a coin, the coin standing on its edge facing the view, at its real size.
void CustomiseScreen::BuildCoinPreviews() {
  engine::Scene& scene = gameObject().scene();
  const auto& list = catalogue_->coins;
  if (!list || list->list.empty()) return;
  coinStrip_ =
      PreviewStrip::Create(scene, "CoinPreviews", kCoinPreviewsAt,
                           static_cast<int>(list->list.size()), 1.4f, {192, 98}, {0, -0.18f, 1});
  const float mm = catalogue_->layout.millimetresPerUnit;
  for (size_t i = 0; i < list->list.size(); ++i) {
    const CoinDescription& coin = *list->list[i];
    engine::GameObject* g = scene.CreateObject("Coin", coinStrip_->Cell(static_cast<int>(i)));
    auto* r = g->AddComponent<SurfaceRenderer>();
    r->role = SurfaceRole::Coin;
    r->mesh = {"coin",
               {list->defaultDiameter / mm, list->defaultHeight / mm, list->defaultDiameter / mm},
               48};
    r->SetMaterial(coin.material, false);
    const float across = coin.diameter / list->defaultDiameter;
    g->transform().SetLocalScale({across, across, coin.height / list->defaultHeight});
  }
  AttachSurfaceViews(scene);
  coinStrip_->KeepOnLayer();
  coinStrip_->gameObject().SetActive(false);
}
// One cell a formation: its nails on a plate the size of the playing area, seen from the side
// and above with the board's length across.
void CustomiseScreen::BuildFormationPreviews() {
  if (catalogue_->formations.formations.empty()) return;
  formationStrip_ = PreviewStrip::Create(
      gameObject().scene(), "FormationPreviews", kFormationPreviewsAt,
      static_cast<int>(catalogue_->formations.formations.size()), 17, {216, 74}, {1, -0.62f, 0});
  formationStrip_->turnSpeed = 0;
  formationStrip_->gameObject().SetActive(false);
}

void CustomiseScreen::RefreshFormationPreviews(bool force) {
  if (!formationStrip_) return;
  // The model shown: the chosen one, or one drawn when the choice is random (drawn again only
  // when the choice changes).
  const int pin = Setting::Get(Setting::PinType);
  if (pin != lastPinIndex_ || !previewPin_) {
    lastPinIndex_ = pin;
    const auto& pins = catalogue_->pins;
    previewPin_ = pin < 0 || pin >= pins.Length() ? pins.Random() : pins[pin];
  }
  if (!previewPin_) return;
  const NailModelPtr model = previewPin_->demostration ? previewPin_->demostration : previewPin_;
  if (!force && model == previewBuilt_) return;
  previewBuilt_ = model;
  formationStrip_->ClearCells();
  engine::Scene& scene = gameObject().scene();
  static const MaterialPtr felt = std::make_shared<SurfaceMaterial>(
      SurfaceMaterial{"Preview felt", engine::Color(0.16f, 0.45f, 0.22f, 1), 0.9f, 0, "plain"});
  const BoardLayout& layout = catalogue_->layout;
  const auto& formations = catalogue_->formations.formations;
  for (int i = 0; i < formationStrip_->cells(); ++i) {
    engine::GameObject* plate = scene.CreateObject("Plate", formationStrip_->Cell(i));
    plate->transform().SetLocalPosition({0, -0.05f, 0});
    auto* r = plate->AddComponent<SurfaceRenderer>();
    r->mesh = {"box", {layout.playingWidth, 0.1f, layout.playingLength}, 4};
    r->material = felt;
    // Nails drawn larger than life, so a formation reads at the size of a button.
    for (const auto& spot : formations[static_cast<size_t>(i)]->nails) {
      engine::GameObject* n = BuildNail(scene, model, formationStrip_->Cell(i));
      n->transform().SetLocalPosition({spot.position.x, 0, spot.position.z});
      n->transform().SetLocalScale({2.2f, 2.2f, 2.2f});
      auto* team = n->AddComponent<NailTeam>();
      team->team = spot.team;
      AddTeamMark(scene, *n, *model, *team);
    }
  }
  AttachSurfaceViews(scene);
  formationStrip_->KeepOnLayer();
}

void CustomiseScreen::BuildNails(engine::Transform* parent) {
  const auto& nails = catalogue_->nailItems;
  for (int i = -1; i < static_cast<int>(nails.size()); ++i) {
    std::string control = i < 0 ? "Pin/random" : "Pin/" + std::to_string(i);
    eui::Button* b = i < 0 ? ItemButton(parent, control, L("label-random"), "", "", 0)
                           : ItemButton(parent, control, L(nails[i]->id), "",
                                        IconFile(*catalogue_, nails[i]->productIcon), i + 1);
    b->onClick += [this, i] { ChooseNail(i); };
    nailButtons_.push_back(b);
  }
}

void CustomiseScreen::ChooseCoin(int index) {
  Setting::Set(Setting::SelectedCoin, index);
  if (coinStrip_) coinStrip_->Flourish(index);
  if (auto* coin = SceneCoin(gameObject().scene())) coin->UpdateCoin(false, -1);
  ShowCoins();
}

void CustomiseScreen::ChooseNail(int index) {
  Setting::Set(Setting::PinType, index);
  // The nails behind take the model at once (a random choice draws one). The formation is built
  // again through the board, so its keepers (which the match and its camera follow) are the new
  // nails, never the replaced ones.
  if (board_) board_->Refresh(true, catalogue_->pins.Current());
  ShowNails();
}

}  // namespace com::quennerbolt::morvantis::customise
