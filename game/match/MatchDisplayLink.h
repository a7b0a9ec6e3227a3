#pragma once
// What the match display components share: handing work from the bus worker to the main loop for
// as long as the component lives, and finding the match controller.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "game/events/Invoker.h"

namespace com::quennerbolt::morvantis {

class BaseMatchController;
class IMatchState;
namespace ui {
struct ColorTemplate;
}

// Posts actions to the Invoker that run only while the owner still exists. The owner destroys it
// (with itself) on the main loop, where the actions run, so an action never reaches a destroyed
// component. The owner must leave the bus before it goes, so no post is under way then.
class MainLoopLink {
 public:
  void Post(Action action, bool unscaledTime = false) const {
    std::weak_ptr<int> alive = token_;
    I::Add(
        [alive, action = std::move(action)] {
          if (alive.lock()) action();
        },
        0, unscaledTime);
  }

 private:
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// The colours shown for a player (nullptr for an index other than 0 and 1, or a player without
// colours), so an authored player index never reads outside the pair.
const ui::ColorTemplate* ColorsOf(const IMatchState& state, int player);
// The name shown for a player (empty for an index other than 0 and 1).
std::string NameOf(const IMatchState& state, int player);

// The match controller created last, else the first one in the component's scene (nullptr when
// there is none).
BaseMatchController* FindMatchController(const engine::Component& from);

// Main loop: the state of the component's match controller, finding the controller first when it
// is not known yet (a widget made before the controller); nullptr while there is none.
std::shared_ptr<IMatchState> CurrentState(BaseMatchController*& controller,
                                          const engine::Component& from);

}  // namespace com::quennerbolt::morvantis
