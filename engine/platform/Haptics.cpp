/*
 * Turns an impact into a trace record and, if a device function is installed, a call carrying its
 * motor strengths and duration. The record is emitted first and does not depend on the device.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Trace.h"

namespace engine {

RumbleSpec Haptics::RumbleFor(HapticImpact impact) {
  switch (impact) {
    case HapticImpact::Light:
      return {0.0f, 0.35f, 40};
    case HapticImpact::Medium:
      return {0.4f, 0.55f, 70};
    case HapticImpact::Heavy:
      return {1.0f, 0.8f, 140};
  }
  // Reached only by a value outside the enumerators; the result is zero strength for zero
  // milliseconds.
  return {};
}

const char* Haptics::Name(HapticImpact impact) {
  switch (impact) {
    case HapticImpact::Light:
      return "light";
    case HapticImpact::Medium:
      return "medium";
    case HapticImpact::Heavy:
      return "heavy";
  }
  return "light";
}

void Haptics::Play(HapticImpact impact) {
  if (Trace::enabled()) Trace::Emit("haptic", OrderedJson{{"impact", Name(impact)}});
  if (device) device(RumbleFor(impact));
}

}  // namespace engine
