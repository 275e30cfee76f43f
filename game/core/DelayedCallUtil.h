#pragma once
// Runs a callback after a delay, as a timed routine owned by a component: it ends without
// running the callback when that component stops its routines, is disabled or destroyed, or its
// object is deactivated. Even a delay of 0 runs the callback on a later frame.
#include "engine/core/Component.h"
#include "engine/core/InlineFunction.h"
#include "engine/core/Routine.h"

class DelayedCallUtil {
 public:
  // The callback keeps its captures inside the routine (up to 64 bytes), so a delayed call
  // allocates nothing once the routine pool is warm.
  using Action = engine::InlineFunction<void()>;
  // ignoreTimeScale true waits real seconds; false waits scaled game seconds (slow motion
  // stretches it). Returns the routine's handle so the caller can stop it early.
  static engine::RoutineHandle DelayedCall(engine::Component* component, float delay, Action action,
                                           bool ignoreTimeScale);
  static engine::Routine Invoke(float t, Action action, bool ignoreTimeScale);
};
