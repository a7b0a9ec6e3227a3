#include "game/events/Invoker.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace com::quennerbolt::morvantis {

namespace {
std::mutex instanceMutex;
Invoker* instance = nullptr;

float Now(bool unscaledTime) {
  return unscaledTime ? engine::Time::unscaledTime() : engine::Time::time();
}
}  // namespace

bool Invokable::IsDue() {
  if (creationTime == 0) {
    // Never runs in the frame in which it is stamped; a stamp at time 0 counts as none.
    creationTime = Now(unscaledTime);
    return false;
  }
  float elapsed = Now(unscaledTime) - creationTime;
  return elapsed > delay;
}

bool Invokable::Execute() {
  if (!IsDue()) return false;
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
  // stamped. A due action is taken out of the list and run with the lock released: an action may
  // then publish on the bus while a bus subscriber adds to this list, without either thread
  // waiting on the other.
  std::unique_lock lock(lock_);
  for (size_t index = 0; index < invokableActions.size();) {
    if (!invokableActions[index]->IsDue()) {
      ++index;
      continue;
    }
    std::shared_ptr<Invokable> due = std::move(invokableActions[index]);
    invokableActions.erase(invokableActions.begin() + static_cast<long>(index));
    count_.store(invokableActions.size());
    lock.unlock();
    due->Execute();
    lock.lock();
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
