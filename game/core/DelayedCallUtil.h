#pragma once
// Runs a callback after a delay, as a timed routine owned by a component: it ends without
// running the callback when that component stops its routines, is disabled or destroyed, or its
// object is deactivated. Even a delay of 0 runs the callback on a later frame.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class DelayedCallUtil {
 public:
  // ignoreTimeScale true waits real seconds; false waits scaled game seconds (slow motion
  // stretches it). Returns the routine's handle so the caller can stop it early.
  static engine::RoutineHandle DelayedCall(engine::Component* component, float delay, std::function<void()> action,
                                           bool ignoreTimeScale);
  static engine::Routine Invoke(float t, std::function<void()> action, bool ignoreTimeScale);
};
