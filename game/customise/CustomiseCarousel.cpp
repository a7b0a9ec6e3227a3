// The board carousel beside the Boards list: the boards side by side in 3D, seen by a camera of
// their own in the right part of the window, with its left, right and select buttons.
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/display/DisplayAdaptation.h"
#include "game/customise/CustomiseScreen.h"
#include "game/customise/FieldCarousel.h"
#include "game/customise/PreviewStrip.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

namespace eui = engine::ui;
using engine::GameObject;
using engine::Vector3;
using ui::Place;

// Far from the game's board, so the carousel never shows in its view nor takes part in play.
const Vector3 kCarouselAt{400, 0, 0};
constexpr float kSpacing = 14;  // board units between two boards of the row

}  // namespace

// The carousel is made by BuildCarousel (from Update, so only once the list is on screen).
void CustomiseScreen::ShowCarousel(bool shown) {
  carouselShown_ = shown;
  if (carousel_) carousel_->gameObject().SetActive(shown);
  if (carouselView_) carouselView_->SetActive(shown);
  if (carouselButtons_) carouselButtons_->SetActive(shown);
}

void CustomiseScreen::BuildCarousel() {
  if (carouselShown_ && !carousel_ && catalogue_ && !catalogue_->boards.templates.empty()) {
    engine::Scene& scene = gameObject().scene();
    GameObject* root = scene.CreateObject("Carousel");
    root->transform().SetPosition(kCarouselAt);
    carousel_ = root->AddComponent<FieldSelector>();
    carousel_->catalogue = catalogue_;
    carousel_->displacement = kSpacing;
    carousel_->Build();
    carousel_->OnSelected += [this](int index) { ChooseBoard(index); };
    // Its camera: over the right part of the window, looking down the focused board's length.
    carouselView_ = scene.CreateObject("CarouselCamera");
    auto* cam = carouselView_->AddComponent<engine::Camera>();
    cam->rect = {0.63f, 0.16f, 0.36f, 0.72f};
    cam->depth = 5;
    cam->fieldOfView = 40;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color(0.08f, 0.09f, 0.1f, 1);
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 200;
    carouselView_->transform().SetPosition(kCarouselAt + Vector3(0, 24, -9));
    carouselView_->transform().LookAt(kCarouselAt);
    // Its buttons, under the view.
    carouselButtons_ = ui::MakeNode(scene, &transform(), "CarouselButtons",
                                    Place::Anchored({1, 0}, {-30, 40}, {640, 90}));
    auto button = [&](const char* control, ui::Icon icon, float x) {
      return ui::MakeIconButton(scene, &carouselButtons_->transform(), control, icon,
                                Place::At({x, 0}, {84, 84}));
    };
    button("CarouselLeft", ui::Icon::Back, -220)->onClick += [this] { carousel_->Left(); };
    eui::Button* select = ui::MakeButton(scene, &carouselButtons_->transform(), "CarouselSelect",
                                         ui::LocaleManager::Localized("button-select-board"),
                                         Place::At({0, 0}, {300, 84}), ui::palette::kGreen);
    select->onClick += [this] { carousel_->Select(); };
    button("CarouselRight", ui::Icon::Play, 220)->onClick += [this] { carousel_->Right(); };
    // The name of the board in the middle, over the view (gold when it is the one chosen).
    carouselName_ = ui::MakeLabel(scene, &carouselButtons_->transform(), "CarouselName", "",
                                  Place::At({0, 912}, {640, 56}), 36);
    // In a portrait window the view is not above the buttons (the lists cover that part): the
    // name sits right over the buttons, clear of the lists.
    auto* namePlace = carouselName_->gameObject().AddComponent<display::OrientationPlacement>();
    namePlace->landscape = {0, 912};
    namePlace->portrait = {0, 80};
  }
}

void CustomiseScreen::UpdateCarouselName() {
  if (!carouselName_ || !carousel_ || !carouselButtons_->activeInHierarchy()) return;
  const auto& boards = catalogue_->boardItems;
  const int i = carousel_->index;
  if (i < 0 || i >= static_cast<int>(boards.size())) {
    carouselName_->text.clear();
    return;
  }
  carouselName_->text = ui::LocaleManager::Localized(boards[static_cast<size_t>(i)]->id);
  carouselName_->color =
      Setting::Get(Setting::BoardIndex) == i ? ui::palette::kGold : ui::palette::kCream;
}

void CustomiseScreen::OnDisable() {
  ShowCarousel(false);
  for (PreviewStrip* strip : {coinStrip_, formationStrip_})
    if (strip && !strip->destroyed()) strip->gameObject().SetActive(false);
  CloseColorPopups();
  ForgetColorPreview();
}

void CustomiseScreen::OnDestroy() {
  // The popups live on canvases of their own.
  for (ColorPopup& popup : colorPopups_)
    if (popup.popup) gameObject().scene().Destroy(&popup.popup->gameObject());
  for (PreviewStrip* strip : {coinStrip_, formationStrip_})
    if (strip) gameObject().scene().Destroy(&strip->gameObject());
}

}  // namespace com::quennerbolt::morvantis::customise
