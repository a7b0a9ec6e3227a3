// The players' colours and names on the customisation screen. Each player's colour shows as a
// plate with the player's name in the scheme (as the match's score bar shows it); pressing it
// opens that player's popup of schemes, where the scheme under the pointer (or the keyboard's
// focus) is previewed on the plate at the top of the popup and on the player's nails on the board
// behind, before it is chosen.
#include <array>
#include <string>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/customise/ColorChoice.h"
#include "game/customise/CustomiseScreen.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
#include "game/match/TeamColours.h"
#include "game/session/UserAnalytics.h"
#include "game/ui/ColorTemplate.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

namespace eui = engine::ui;
using engine::Vector2;
using ui::Place;

std::string L(const std::string& key) { return ui::LocaleManager::Localized(key); }

// Each player's key and the other's; player one has precedence when both stored the same.
const IntSetting& Own(int player) {
  return player == 1 ? Setting::PlayerOneColor : Setting::PlayerTwoColor;
}
const IntSetting& Other(int player) {
  return player == 1 ? Setting::PlayerTwoColor : Setting::PlayerOneColor;
}

int SchemeCount() {
  auto colors = ui::ColorTemplateList::PlayerColors();
  return colors ? colors->Length() : 0;
}

// The name a player goes by: the stored one, else "Player one" / "Player two".
std::string PlayerName(int player) {
  std::string name = Setting::Get(player == 1 ? Setting::PlayerOneName : Setting::PlayerTwoName);
  return name.empty() ? L(player == 1 ? "label-playerOne" : "label-playerTwo") : name;
}

// A plate or swatch in a scheme: its face in the image colour, its text in the text colour with
// the scheme's outline.
void Paint(eui::Image* face, eui::Text* label, const ui::ColorTemplate& scheme) {
  if (face) face->color = scheme.imageColor;
  if (label) label->color = scheme.textColor;
}
void Paint(eui::Button* button, const ui::ColorTemplate& scheme) {
  Paint(button->gameObject().GetComponent<eui::Image>(), ui::ButtonLabel(button), scheme);
}

// The choice a player is looking at: under the pointer, else with the keyboard's focus.
int PointedChoice(const std::vector<eui::Button*>& choices) {
  const engine::Vector3 mouse = engine::Input::mousePosition();
  auto* focus = eui::UISystem::Current() ? eui::UISystem::Current()->keyboardFocus() : nullptr;
  int focused = -1;
  for (size_t i = 0; i < choices.size(); ++i) {
    eui::Button* b = choices[i];
    if (!b->gameObject().activeInHierarchy() || !b->IsInteractable()) continue;
    auto* rect = b->gameObject().GetComponent<eui::RectTransform>();
    if (rect && rect->ContainsScreenPoint({mouse.x, mouse.y})) return static_cast<int>(i);
    if (b == focus) focused = static_cast<int>(i);
  }
  return focused;
}

}  // namespace

void CustomiseScreen::BuildColors(engine::Transform* parent) {
  engine::Scene& scene = gameObject().scene();
  for (int player = 1; player <= 2; ++player) {
    const float x = player == 1 ? -270.0f : 270.0f;
    const std::string p = std::to_string(player);
    ui::MakeLabel(scene, parent, "Player" + p,
                  L(player == 1 ? "label-playerOne" : "label-playerTwo"),
                  Place::At({x, 190}, {480, 50}), 34, ui::palette::kGold);
    eui::Button* plate =
        ui::MakeButton(scene, parent, "Color/" + p, "", Place::At({x, 60}, {460, 150}));
    if (auto* label = ui::ButtonLabel(plate)) label->fontSize = 46;
    ui::MakeLabel(scene, parent, "ColorHint" + p, L("label-choose-color"),
                  Place::At({x, -50}, {460, 40}), 24, ui::palette::kMuted);
    plate->onClick += [this, player] { OpenColorPopup(player); };
    colorPlates_[player - 1] = plate;
    BuildColorPopup(player);
  }
}

// A player's popup: the preview plate, one swatch per scheme ("Color/P/N"), and Close.
void CustomiseScreen::BuildColorPopup(int player) {
  engine::Scene& scene = gameObject().scene();
  auto colors = ui::ColorTemplateList::PlayerColors();
  const int count = colors ? colors->Length() : 0;
  const std::string p = std::to_string(player);
  ColorPopup& popup = colorPopups_[player - 1];
  popup.popup = ui::MakePopup(scene, "ColorPopup/" + p, {1060, 700}, 60);
  popup.popup->opener = colorPlates_[player - 1];
  engine::Transform* c = popup.popup->content;
  popup.title =
      ui::MakeLabel(scene, c, "Title", "", Place::At({0, 285}, {960, 64}), 44, ui::palette::kGold);
  engine::GameObject* plate = ui::MakePanel(scene, c, "Preview", Place::At({0, 175}, {520, 120}));
  popup.previewFace = plate->GetComponent<eui::Image>();
  popup.previewName =
      ui::MakeLabel(scene, &plate->transform(), "Name", "", Place::Fill(), 44, ui::palette::kCream);
  const int columns = 4;
  for (int i = 0; i < count; ++i) {
    const Vector2 at{-360.0f + 240.0f * static_cast<float>(i % columns),
                     35.0f - 150.0f * static_cast<float>(i / columns)};
    eui::Button* b = ui::MakeButton(scene, c, "Color/" + p + "/" + std::to_string(i), "Aa",
                                    Place::At(at, {210, 124}));
    if (auto* label = ui::ButtonLabel(b)) label->fontSize = 40;
    Paint(b, (*colors)[i]);
    b->onClick += [this, player, i] {
      ChooseColor(player, i);
      colorPopups_[player - 1].popup->Hide();
    };
    popup.choices.push_back(b);
  }
  ui::MakeButton(scene, c, "ColorClose/" + p, L("button-close"),
                 Place::Anchored({0.5f, 0}, {0, 60}, {300, 80}), ui::palette::kGrey)
      ->onClick += [this, player] { colorPopups_[player - 1].popup->Hide(); };
  popup.popup->onClosed += [this] { RefreshColors(); };
}

void CustomiseScreen::BuildNames(engine::Transform* parent) {
  engine::Scene& scene = gameObject().scene();
  for (int player = 1; player <= 2; ++player) {
    const float y = player == 1 ? 120.0f : -120.0f;
    ui::MakeLabel(scene, parent, "NameLabel" + std::to_string(player),
                  L(player == 1 ? "label-playerOne" : "label-playerTwo"),
                  Place::At({0, y + 75}, {900, 50}), 34, ui::palette::kGold);
    const TextSetting& key = player == 1 ? Setting::PlayerOneName : Setting::PlayerTwoName;
    eui::InputField* field = ui::MakeTextField(scene, parent, "Name/" + std::to_string(player),
                                               Place::At({0, y}, {700, 84}), L("label-enter-name"));
    field->characterLimit = 20;
    field->SetText(Setting::Get(key));
    field->onEndEdit += [this, &key](const std::string& text) {
      Setting::Set(key, text);
      RefreshColors();  // the colour plates carry the names
    };
    // The end of an edit is reported as a name set.
    field->gameObject().AddComponent<session::NameInputAnalytics>();
    nameFields_.push_back(field);
  }
}

void CustomiseScreen::ShowColors() {
  ShowPage(colorsPage_);
  RefreshColors();
}

void CustomiseScreen::ShowNames() {
  ShowPage(namesPage_);
  const TextSetting* keys[] = {&Setting::PlayerOneName, &Setting::PlayerTwoName};
  for (size_t i = 0; i < nameFields_.size() && i < 2; ++i)
    if (!nameFields_[i]->isFocused()) nameFields_[i]->SetText(Setting::Get(*keys[i]));
}

void CustomiseScreen::ChooseColor(int player, int index) {
  SetColorIndex(Own(player), Other(player), index, SchemeCount());
  RefreshColors();
}

void CustomiseScreen::OpenColorPopup(int player) {
  // One popup at a time: opening a player's closes the other's.
  colorPopups_[2 - player].popup->Hide();
  session::UserAnalytics::Instance().SendEvent(session::UserAnalyticsEvent::SetColor);
  colorPopups_[player - 1].popup->Show();
  colorPopups_[player - 1].pointed = -2;  // shown afresh on the next frame
  RefreshColors();
}

const ui::ColorTemplate* CustomiseScreen::PlayerScheme(int player) {
  // The screen keeps the list it shows alive (the board's discs point into it too).
  if (!colorList_) colorList_ = ui::ColorTemplateList::PlayerColors();
  const int count = colorList_ ? colorList_->Length() : 0;
  if (count == 0) return nullptr;
  return &(*colorList_)[CurrentColorIndex(Own(player), Other(player), player == 1, count)];
}

ui::Popup* CustomiseScreen::colorPopup(int player) const {
  return player == 1 || player == 2 ? colorPopups_[player - 1].popup : nullptr;
}

// Each player's plate wears the current scheme; in each popup the current one is marked and the
// scheme the other player wears is not offered (it shows, greyed, with the other player's name).
void CustomiseScreen::RefreshColors() {
  auto colors = ui::ColorTemplateList::PlayerColors();
  const int count = colors ? colors->Length() : 0;
  if (count == 0) return;
  const int current[2] = {CurrentColorIndex(Own(1), Other(1), true, count),
                          CurrentColorIndex(Own(2), Other(2), false, count)};
  for (int p = 0; p < 2; ++p) {
    if (colorPlates_[p]) {
      Paint(colorPlates_[p], (*colors)[current[p]]);
      if (auto* label = ui::ButtonLabel(colorPlates_[p])) label->text = PlayerName(p + 1);
    }
    ColorPopup& popup = colorPopups_[p];
    if (!popup.popup) continue;
    popup.title->text = L("label-choose-color") + " - " + PlayerName(p + 1);
    for (size_t i = 0; i < popup.choices.size(); ++i) {
      // The other player's scheme stays in its place, greyed and carrying that player's name.
      const bool taken = static_cast<int>(i) == current[1 - p];
      eui::Button* choice = popup.choices[i];
      choice->SetInteractable(!taken);
      if (auto* label = ui::ButtonLabel(choice)) {
        label->text = taken ? PlayerName(2 - p) : "Aa";
        label->fontSize = taken ? 26 : 40;
      }
      if (auto* face = choice->gameObject().GetComponent<eui::Image>())
        face->color.a = taken ? 0.35f : 1.0f;
      MarkSelected(choice, static_cast<int>(i) == current[p]);
    }
    popup.previewName->text = PlayerName(p + 1);
  }
  ShowColorPreview();
}

// The preview: in an open popup the pointed scheme (else the player's own) on its plate; on the
// board behind, every player's current scheme, or the pointed one for the player choosing.
void CustomiseScreen::ShowColorPreview() {
  std::array<const ui::ColorTemplate*, 2> shown{PlayerScheme(1), PlayerScheme(2)};
  if (!shown[0] || !shown[1]) return;
  for (int p = 0; p < 2; ++p) {
    const ColorPopup& popup = colorPopups_[p];
    if (popup.popup && popup.popup->IsShowing() && popup.pointed >= 0)
      shown[static_cast<size_t>(p)] = &(*colorList_)[popup.pointed];
    if (popup.popup) Paint(popup.previewFace, popup.previewName, *shown[static_cast<size_t>(p)]);
  }
  if (auto* team = gameObject().scene().FindObjectOfType<TeamColours>())
    team->preview = gameObject().activeInHierarchy() ? shown : decltype(shown){};
}

void CustomiseScreen::UpdateColorPopups() {
  for (ColorPopup& popup : colorPopups_) {
    if (!popup.popup || !popup.popup->IsShowing()) continue;
    const int pointed = PointedChoice(popup.choices);
    if (pointed == popup.pointed) continue;
    popup.pointed = pointed;
    ShowColorPreview();
  }
}

void CustomiseScreen::CloseColorPopups() {
  for (ColorPopup& popup : colorPopups_)
    if (popup.popup && !popup.popup->destroyed() && popup.popup->IsShowing()) popup.popup->Hide();
}

void CustomiseScreen::ForgetColorPreview() {
  if (auto* team = gameObject().scene().FindObjectOfType<TeamColours>()) team->preview = {};
}

}  // namespace com::quennerbolt::morvantis::customise
