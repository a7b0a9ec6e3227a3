#include "game/match/MatchPlayers.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"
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

namespace {
// A stored colour beyond the list (a catalogue with fewer schemes than before) falls back to the
// key's default, with a warning; the key's own range has already refused negative ones.
int StoredColour(const IntSetting& key, int length) {
  const int c = Setting::Get(key);
  if (c < length) return c;
  const int fallback = key.defaultValue < length ? key.defaultValue : 0;
  engine::Log::Warning(
      fmt::format("Setting \"{}\": colour {} is not among the {} colours; using {}", key.name, c,
                  length, fallback));
  return fallback;
}
}  // namespace

int MatchPlayers::NearestOtherColour(int colour, int length) {
  if (length < 2) return colour;
  return colour + 1 < length ? colour + 1 : colour - 1;
}

std::shared_ptr<Player> MatchPlayers::GetPlayer(int index) const {
  const bool one = index == 0;
  const int length = colorList->Length();
  int c = StoredColour(one ? Setting::PlayerOneColor : Setting::PlayerTwoColor, length);
  // Two people on one device never look alike: player two moves off player one's scheme.
  if (!one && c == StoredColour(Setting::PlayerOneColor, length)) c = NearestOtherColour(c, length);
  const int a = StoredColour(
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

const ui::ColorTemplate* MatchPlayers::GetCPUColor() const {
  const ui::ColorTemplate* taken = Players[0] ? Players[0]->color() : nullptr;
  if (colorList->Length() < 2)
    throw std::logic_error("MatchPlayers: the colour list needs two colours");
  for (;;) {
    const ui::ColorTemplate* drawn = &(*colorList)[engine::Random::Range(0, colorList->Length())];
    if (drawn != taken) return drawn;
  }
}

}  // namespace com::quennerbolt::morvantis
