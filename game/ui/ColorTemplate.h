#pragma once
// Player colour schemes.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Math.h"

namespace com::quennerbolt::morvantis::ui {

struct ColorTemplate {
  engine::Color textColor;
  engine::Color textOutline;
  engine::Color imageColor;
};

// The player colours. Entries are compared by identity: IndexOf finds the very entry of this list.
class ColorTemplateList {
 public:
  ColorTemplateList() = default;
  explicit ColorTemplateList(std::vector<ColorTemplate> templates)
      : templates(std::move(templates)) {}

  std::vector<ColorTemplate> templates;

  int Length() const { return static_cast<int>(templates.size()); }
  // Fails (std::out_of_range) for an index outside the list.
  const ColorTemplate& operator[](int index) const {
    return templates.at(static_cast<size_t>(index));
  }
  int IndexOf(const ColorTemplate* t) const {
    for (size_t i = 0; i < templates.size(); ++i)
      if (&templates[i] == t) return static_cast<int>(i);
    return -1;
  }

  // The list the match uses for its players (the match controller's `playerColors`); set once the
  // catalogue is loaded.
  static std::shared_ptr<const ColorTemplateList> PlayerColors() {
    std::lock_guard lock(Mutex());
    return Shared();
  }
  static void SetPlayerColors(std::shared_ptr<const ColorTemplateList> list) {
    std::lock_guard lock(Mutex());
    Shared() = std::move(list);
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::shared_ptr<const ColorTemplateList>& Shared() {
    static std::shared_ptr<const ColorTemplateList> list;
    return list;
  }
};

}  // namespace com::quennerbolt::morvantis::ui
