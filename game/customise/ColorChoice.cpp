#include "game/customise/ColorChoice.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

// A stored −1 reads as 0; a scheme past the list (a catalogue with fewer schemes) as the key's
// default.
int Stored(const IntSetting& key, int count) {
  int v = Setting::Get(key);
  if (v < 0) return 0;
  if (count > 0 && v >= count) return key.defaultValue < count ? key.defaultValue : 0;
  return v;
}

int Next(int index, int count) { return count > 0 ? (index + 1) % count : 0; }

}  // namespace

int CurrentColorIndex(const IntSetting& own, const IntSetting& opponent, bool hasPrecedence,
                      int count) {
  int mine = Stored(own, count), theirs = Stored(opponent, count);
  if (mine == theirs) {
    if (hasPrecedence)
      theirs = Next(mine, count);
    else
      mine = Next(mine, count);
  }
  Setting::Set(own, mine);
  Setting::Set(opponent, theirs);
  return mine;
}

void SetColorIndex(const IntSetting& own, const IntSetting& opponent, int index, int count) {
  Setting::Set(own, index);
  if (Setting::Get(opponent) == index) Setting::Set(opponent, Next(index, count));
}

}  // namespace com::quennerbolt::morvantis::customise
