#pragma once
// The kit's list that scrolls (MakeScrollList in game/ui/Widgets.h builds it with its window, its
// rows' parent and its bar): the engine's scrolling window in our look.
#include "engine/ui/ScrollRect.h"

namespace com::quennerbolt::morvantis::ui {

class ListScroll : public engine::ui::ScrollRect {};

}  // namespace com::quennerbolt::morvantis::ui
