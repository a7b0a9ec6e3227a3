#include "game/events/Invoker.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace com::quennerbolt::morvantis {

namespace {
std::mutex instanceMutex;
Invoker* instance = nullptr;

float Now(bool unscaledTime) { return unscaledTime ? engine::Time::unscaledTime() : engine::Time::time(); }
}  // namespace

bool Invokable::Execute() {
  if (creationTime == 0) {
    // Never runs in the frame in which it is stamped; a stamp at time 0 counts as none.
    creationTime = Now(unscaledTime);
    return false;
  }
  float elapsed = Now(unscaledTime) - creationTime;
  if (!(elapsed > delay)) return false;
  try {
    if (action) action();
  } catch (...) {
    engine::Log::Error("Exception on invokable");
  }
  return true;
}

Invoker::Invoker() = default;

Invoker::~Invoker() {
  std::lock_guard lock(instanceMutex);
  if (instance == this) instance = nullptr;
}

Invoker* Invoker::Instance() {
  std::lock_guard lock(instanceMutex);
  return instance;
}

void Invoker::Awake() {
  std::lock_guard lock(instanceMutex);
  instance = this;
}

void Invoker::Add(Action action, float delay, bool unscaledTime) {
  auto item = std::make_shared<Invokable>(std::move(action), delay, unscaledTime);
  std::lock_guard lock(lock_);
  invokableActions.push_back(std::move(item));
  count_.store(invokableActions.size());
}

size_t Invoker::PendingCount() const { return count_.load(); }

void Invoker::Update() {
  // Nothing pending: one length test, no lock.
  if (count_.load() == 0) return;
  // The walk visits the list in order, re-reading its length at every step, so actions added
  // meanwhile (from a running action or from another thread) are visited too, where they are only
  // stamped. The lock is held to read and to remove, never while an action runs: an action may
  // then publish on the bus while a bus subscriber adds to this list without either waiting on
  // the other. Only this walk removes, so the action at an index stays there until it is removed.
  for (size_t index = 0;;) {
    std::shared_ptr<Invokable> item;
    {
      std::lock_guard lock(lock_);
      if (index >= invokableActions.size()) break;
      item = invokableActions[index];
    }
    if (item->Execute()) {
      std::lock_guard lock(lock_);
      invokableActions.erase(invokableActions.begin() + static_cast<long>(index));
      count_.store(invokableActions.size());
    } else {
      ++index;
    }
  }
}

void Invoker::Invoke(engine::Behaviour* source, Action action, float delay, bool unscaledTime) {
  if (!source) return;
  source->StartCoroutine(StaticInvoke(std::move(action), delay, unscaledTime));
}

engine::Routine Invoker::StaticInvoke(Action action, float delay, bool unscaledTime) {
  if (unscaledTime)
    co_await engine::WaitRealtime{delay};
  else
    co_await engine::Wait{delay};
  if (action) action();
}

void I::Add(Action action, float delay, bool unscaledTime) {
  // Held under the instance lock so the Invoker cannot be destroyed in between.
  std::lock_guard lock(instanceMutex);
  if (!instance) {
    engine::Log::Warning("No Invoker: action dropped");
    return;
  }
  instance->Add(std::move(action), delay, unscaledTime);
}

}  // namespace com::quennerbolt::morvantis
