#pragma once
// Haptic impacts: light, medium and heavy. Every impact is recorded in the trace as a "haptic"
// record; where a device is attached (a game controller's rumble, see ControllerRumble) it is
// also played there. Headless, and in a window without a controller, the trace alone.
//
// Rumble per impact (motor strengths 0..1, length in milliseconds), short enough that the 0.1 s
// pulse trains stay distinct ticks and strong enough apart that the three read differently:
//   light   low 0.00  high 0.35   40 ms   a tick of the fast motor only (a shot, a switch, steps)
//   medium  low 0.40  high 0.55   70 ms   a firm knock of both motors
//   heavy   low 1.00  high 0.80  140 ms   a thump (an explosion, a kill)
#include <cstdint>
#include <functional>

namespace engine {

enum class HapticImpact { Light = 0, Medium = 1, Heavy = 2 };

struct RumbleSpec {
  float lowFrequency = 0.0f;   // strength of the slow (heavy) motor, 0..1
  float highFrequency = 0.0f;  // strength of the fast (light) motor, 0..1
  uint32_t milliseconds = 0;
};

class Haptics {
 public:
  // Records the impact and plays it on the attached device, if any.
  static void Play(HapticImpact impact);
  static RumbleSpec RumbleFor(HapticImpact impact);
  static const char* Name(HapticImpact impact);  // "light", "medium", "heavy"

  // The device that plays impacts; installed by the window backend, empty headless.
  static inline std::function<void(const RumbleSpec&)> device;

  static void ResetForTests() { device = nullptr; }
};

}  // namespace engine
