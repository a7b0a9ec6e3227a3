// The players' colours and names on the customisation screen.
#include <string>

#include "engine/core/Scene.h"
#include "game/customise/ColorChoice.h"
#include "game/customise/CustomiseScreen.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"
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

}  // namespace

void CustomiseScreen::BuildColors(engine::Transform* parent) {
  engine::Scene& scene = gameObject().scene();
  auto colors = ui::ColorTemplateList::PlayerColors();
  const int count = colors ? colors->Length() : 0;
  for (int player = 1; player <= 2; ++player) {
    const float y = player == 1 ? 170.0f : -110.0f;
    ui::MakeLabel(scene, parent, "Player" + std::to_string(player),
                  L(player == 1 ? "label-playerOne" : "label-playerTwo"),
                  Place::At({0, y + 80}, {900, 50}), 34, ui::palette::kGold);
    for (int i = 0; i < count; ++i) {
      const float x = -480.0f + 960.0f * static_cast<float>(i) / std::max(1, count - 1);
      std::string control = "Color/" + std::to_string(player) + "/" + std::to_string(i);
      eui::Button* b = ui::MakeButton(scene, parent, control, "", Place::At({x, y}, {110, 110}),
                                      (*colors)[i].imageColor);
      b->onClick += [this, player, i] { ChooseColor(player, i); };
      colorButtons_[player - 1].push_back(b);
    }
  }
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
    field->onEndEdit += [&key](const std::string& text) { Setting::Set(key, text); };
  }
}

void CustomiseScreen::ShowColors() {
  ShowPage(colorsPage_);
  RefreshColors();
}

void CustomiseScreen::ShowNames() { ShowPage(namesPage_); }

void CustomiseScreen::ChooseColor(int player, int index) {
  SetColorIndex(Own(player), Other(player), index, SchemeCount());
  RefreshColors();
}

// Each player's current scheme is marked; the scheme the other player wears is not offered.
void CustomiseScreen::RefreshColors() {
  const int count = SchemeCount();
  const int current[2] = {CurrentColorIndex(Own(1), Other(1), true, count),
                          CurrentColorIndex(Own(2), Other(2), false, count)};
  for (int p = 0; p < 2; ++p)
    for (size_t i = 0; i < colorButtons_[p].size(); ++i) {
      colorButtons_[p][i]->gameObject().SetActive(static_cast<int>(i) != current[1 - p]);
      MarkSelected(colorButtons_[p][i], static_cast<int>(i) == current[p]);
    }
}

}  // namespace com::quennerbolt::morvantis::customise
