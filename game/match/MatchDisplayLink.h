#pragma once
// What the match display components share: the base of every widget that reacts to match records
// (it joins and leaves the bus, hands work from the bus worker to the main loop for as long as the
// widget lives, and finds the match controller), and safe player lookups.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "game/events/EventQueue.h"
#include "game/events/GameEvent.h"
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
  void Post(Action action, bool unscaledTime = false, float delay = 0) const {
    std::weak_ptr<int> alive = token_;
    I::Add(
        [alive, action = std::move(action)] {
          if (alive.lock()) action();
        },
        delay, unscaledTime);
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

// Base of the match display's widgets. At creation it finds the match controller (unless one is
// set) and, for a widget that listens, joins the bus for match records; it leaves the bus when it
// is destroyed. Match records arrive in OnMatchEvent on the bus worker: a widget reads the record
// there and posts what changes the screen to the main loop (Post), where State() reads the match.
class MatchDisplayWidget : public engine::Behaviour, public IEventSubscriber {
 public:
  BaseMatchController* matchController = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void Listen(const GameEventPtr& data) final;

 protected:
  // `listens`: the widget hears match records (false: it only reads the match every frame).
  explicit MatchDisplayWidget(bool listens = true) : listens_(listens) {}
  // Bus worker: one match record.
  virtual void OnMatchEvent(const MatchEvent& e) { (void)e; }
  // Joins the bus now (a widget that must hear records before it has woken; once only).
  void JoinBus();
  // Runs `action` on the main loop (after `delay` seconds) if the widget still exists then;
  // `unscaledTime` counts real time, so it also runs while the game is paused or slowed down.
  void Post(Action action, bool unscaledTime = false, float delay = 0) const {
    link_.Post(std::move(action), unscaledTime, delay);
  }
  // Main loop: the state of the match controller (found first when not known yet); nullptr while
  // there is none.
  std::shared_ptr<IMatchState> State() { return CurrentState(matchController, *this); }

 private:
  bool listens_;
  bool joined_ = false;
  MainLoopLink link_;
};

}  // namespace com::quennerbolt::morvantis
