/*
 * Waits on the chosen clock in a coroutine of the given component, then runs the callback.
 */
#include "game/core/DelayedCallUtil.h"

engine::RoutineHandle DelayedCallUtil::DelayedCall(engine::Component* component, float delay, Action action,
                                                   bool ignoreTimeScale) {
  if (!component) return {};
  return component->StartCoroutine(Invoke(delay, std::move(action), ignoreTimeScale));
}

// The action is taken by value so the coroutine keeps it after DelayedCall returns.
engine::Routine DelayedCallUtil::Invoke(float t, Action action, bool ignoreTimeScale) {
  if (ignoreTimeScale) {
    co_await engine::WaitForSecondsRealtime(t);
  } else {
    co_await engine::WaitForSeconds(t);
  }
  if (action) action();
}
