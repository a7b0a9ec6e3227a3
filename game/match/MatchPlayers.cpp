#include "game/match/MatchPlayers.h"

#include <cmath>
#include <vector>

#include <stdexcept>

#include "engine/core/Random.h"
#include "game/locale/LocaleManager.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

MatchPlayers::MatchPlayers(bool isSinglePlayer) : colorList(ui::ColorTemplateList::PlayerColors()) {
  if (!colorList) throw std::logic_error("MatchPlayers: no player colour list");
  Players[0] = GetPlayer(0);
  if (isSinglePlayer) {
    auto cpu = std::make_shared<Player>();
    cpu->isCPU = true;
    cpu->id = 1;
    cpu->list = colorList;
    // The locale manager draws again while the name equals player 0's, three draws at most.
    cpu->name = ui::LocaleManager::RandomName(Players[0]->name);
    cpu->SetColor(GetCPUColor());
    Players[1] = std::move(cpu);
  } else {
    Players[1] = GetPlayer(1);
  }
}

MatchPlayers::MatchPlayers(std::shared_ptr<Player> one, std::shared_ptr<Player> two)
    : colorList(ui::ColorTemplateList::PlayerColors()), Players{std::move(one), std::move(two)} {}

std::shared_ptr<Player> MatchPlayers::operator[](int index) const {
  return Players.at(static_cast<size_t>(index));
}

void MatchPlayers::Set(int index, std::shared_ptr<Player> player) {
  Players.at(static_cast<size_t>(index)) = std::move(player);
}

void MatchPlayers::Swap() { Players = {Players[1], Players[0]}; }

int MatchPlayers::NearestOtherColour(int colour, int length) {
  if (length < 2) return colour;
  return colour + 1 < length ? colour + 1 : colour - 1;
}

std::shared_ptr<Player> MatchPlayers::GetPlayer(int index) const {
  const bool one = index == 0;
  const int length = colorList->Length();
  int c = Setting::GetIndex(one ? Setting::PlayerOneColor : Setting::PlayerTwoColor, length);
  // Two people on one device never look alike: player two moves off player one's scheme.
  if (!one && c == Setting::GetIndex(Setting::PlayerOneColor, length))
    c = NearestOtherColour(c, length);
  const int a = Setting::GetIndex(
      one ? Setting::PlayerOneAlternateColor : Setting::PlayerTwoAlternateColor, length);
  std::string n = Setting::Get(one ? Setting::PlayerOneName : Setting::PlayerTwoName);
  if (n.empty()) n = ui::LocaleManager::Localized(one ? "label-playerOne" : "label-playerTwo");

  auto player = std::make_shared<Player>();
  player->name = n;
  player->id = index;
  player->list = colorList;
  player->SetColor(&(*colorList)[c]);
  // A player who never chose colours gets two different ones.
  player->SetSecondaryColor(c != 0 || a != 0 ? &(*colorList)[a] : &(*colorList)[1]);
  return player;
}

namespace {
// CIE L*a*b* of a colour given in sRGB (D65 white).
engine::Vector3 Lab(const engine::Color& c) {
  auto linear = [](float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
}  // namespace

float MatchPlayers::ColourDistance(const ui::ColorTemplate& a, const ui::ColorTemplate& b) {
  return glm::length(Lab(a.imageColor) - Lab(b.imageColor));
}

const ui::ColorTemplate* MatchPlayers::GetCPUColor() const {
  const ui::ColorTemplate* taken = Players[0] ? Players[0]->color() : nullptr;
  if (colorList->Length() < 2)
    throw std::logic_error("MatchPlayers: the colour list needs two colours");
  // A colour a player tells from player 0's at a glance (on the panels, the goals and the nails'
  // discs): at least kDistinctColours apart; the farthest one when none is.
  std::vector<const ui::ColorTemplate*> distinct;
  const ui::ColorTemplate* farthest = nullptr;
  float best = -1;
  for (int i = 0; i < colorList->Length(); ++i) {
    const ui::ColorTemplate* c = &(*colorList)[i];
    if (c == taken) continue;
    const float d = taken ? ColourDistance(*c, *taken) : kDistinctColours;
    if (d >= kDistinctColours) distinct.push_back(c);
    if (d > best) best = d, farthest = c;
  }
  if (distinct.empty()) return farthest;
  return distinct[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(distinct.size())))];
}

}  // namespace com::quennerbolt::morvantis
