#pragma once
// One of the two players of a match.
#include <memory>
#include <string>

#include "game/ui/ColorTemplate.h"

namespace com::quennerbolt::morvantis {

class Player {
 public:
  bool isCPU = false;
  int id = 0;
  std::string name;
  int colorIndex = -1;
  int secondaryColorIndex = -1;
  std::shared_ptr<const ui::ColorTemplateList> list;

  // The colour list; when unset it is first set to the match's player colour list.
  const std::shared_ptr<const ui::ColorTemplateList>& List() {
    if (!list) list = ui::ColorTemplateList::PlayerColors();
    return list;
  }
  // nullptr while the index is −1 (or there is no list).
  const ui::ColorTemplate* color() { return Entry(colorIndex); }
  const ui::ColorTemplate* secondaryColor() { return Entry(secondaryColorIndex); }
  void SetColor(const ui::ColorTemplate* t) { colorIndex = List() ? List()->IndexOf(t) : -1; }
  void SetSecondaryColor(const ui::ColorTemplate* t) {
    secondaryColorIndex = List() ? List()->IndexOf(t) : -1;
  }

 private:
  const ui::ColorTemplate* Entry(int index) {
    if (index < 0 || !List()) return nullptr;
    return &(*List())[index];
  }
};

}  // namespace com::quennerbolt::morvantis
