#pragma once
// The Invoker runs short actions later, on the main loop: work handed over from other threads
// (bus subscribers, service callbacks, the network) and delays in scaled or unscaled time.
//
//   I::Add([=] { label->SetText(text); });            // next frames, from any thread
//   I::Add([=] { ShowPanel(); }, 0.2f);                // 0.2 s of scaled game time
//   I::Invoke(this, [=] { Fade(); }, 5.0f, true);      // routine owned by `this`, main loop only
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace com::quennerbolt::morvantis {

using Action = std::function<void()>;

// One pending action.
class Invokable {
 public:
  Invokable(Action action, float delay, bool unscaledTime)
      : delay(delay), unscaledTime(unscaledTime), action(std::move(action)) {}

  float delay;
  bool unscaledTime;
  Action action;
  float creationTime = 0;  // engine time of the first stamping; 0 = not stamped yet

  // Main loop. Stamps on the first call; afterwards runs the action once more than `delay`
  // seconds have passed (a failure is logged as "Exception on invokable"). Returns true once the
  // action has run or failed and may be dropped.
  bool Execute();
  // The first two steps of Execute without running the action: stamps when not stamped yet
  // (returning false), else tells whether more than `delay` seconds have passed.
  bool IsDue();
};

class Invoker : public engine::Behaviour {
 public:
  Invoker();
  ~Invoker() override;

  // The Invoker created last, or nullptr once it has been destroyed.
  static Invoker* Instance();

  // Any thread: appends the action to the list.
  void Add(Action action, float delay = 0, bool unscaledTime = false);

  // Main loop only: starts on `source` a routine that waits `delay` seconds (real time when
  // `unscaledTime`) from this call and then runs `action`. It stops without running the action
  // when `source`'s object is deactivated or destroyed first. A failure of the action is not
  // contained here: it goes to the engine's handling of failed routines.
  static void Invoke(engine::Behaviour* source, Action action, float delay = 0,
                     bool unscaledTime = false);
  static engine::Routine StaticInvoke(Action action, float delay, bool unscaledTime);

  // Actions waiting in the list.
  size_t PendingCount() const;

  void Awake() override;
  void Update() override;

 private:
  mutable std::recursive_mutex lock_;  // guards invokableActions
  std::vector<std::shared_ptr<Invokable>> invokableActions;
  std::atomic<size_t> count_{0};  // the list's length, readable without the lock
};

// The facade every other part of the game calls.
class I {
 public:
  // Any thread. While no Invoker is alive the action is dropped and the warning
  // "No Invoker: action dropped" is logged.
  static void Add(Action action, float delay = 0, bool unscaledTime = false);
  static void Invoke(engine::Behaviour* source, Action action, float delay = 0,
                     bool unscaledTime = false) {
    Invoker::Invoke(source, std::move(action), delay, unscaledTime);
  }
};

}  // namespace com::quennerbolt::morvantis
