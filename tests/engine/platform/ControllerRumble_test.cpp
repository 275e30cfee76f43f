// Haptic impacts: each is a "haptic" trace record, and with a game controller attached it is
// played as that controller's rumble with the impact's strengths. The controller here is SDL's
// virtual one, whose rumble call we catch; everything above it is the real SDL path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/platform/ControllerRumble.h"
#include "engine/platform/Haptics.h"

namespace {

struct Rumble {
  Uint16 low, high;
};
std::vector<Rumble> gRumbles;

int CatchRumble(void*, Uint16 low, Uint16 high) {
  if (low || high) gRumbles.push_back({low, high});  // SDL stops a rumble with (0, 0) when it ends
  return 0;
}

std::vector<std::string> TracedImpacts(const std::function<void()>& run) {
  std::vector<std::string> impacts;
  engine::Trace::SetSink([&](const engine::OrderedJson& r) {
    if (r["kind"] == "haptic") impacts.push_back(r["impact"]);
  });
  run();
  engine::Trace::SetSink(nullptr);
  return impacts;
}

TEST(Haptics, WithoutADeviceImpactsAreTracedOnly) {
  engine::Haptics::ResetForTests();
  const auto impacts = TracedImpacts([] {
    engine::Haptics::Play(engine::HapticImpact::Light);
    engine::Haptics::Play(engine::HapticImpact::Medium);
    engine::Haptics::Play(engine::HapticImpact::Heavy);
  });
  EXPECT_EQ(impacts, (std::vector<std::string>{"light", "medium", "heavy"}));
}

TEST(ControllerRumble, AnAttachedControllerRumblesWithEachImpactsStrength) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  desc.Rumble = CatchRumble;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();

  gRumbles.clear();
  {
    engine::ControllerRumble rumble;
    ASSERT_TRUE(rumble.Open());
    ASSERT_TRUE(rumble.hasController()) << "the virtual pad is a controller that can rumble";
    const auto impacts = TracedImpacts([] {
      engine::Haptics::Play(engine::HapticImpact::Light);
      engine::Haptics::Play(engine::HapticImpact::Heavy);
    });
    EXPECT_EQ(impacts, (std::vector<std::string>{"light", "heavy"})) << "still traced";
  }
  ASSERT_EQ(gRumbles.size(), 2u);
  const engine::RumbleSpec light = engine::Haptics::RumbleFor(engine::HapticImpact::Light);
  const engine::RumbleSpec heavy = engine::Haptics::RumbleFor(engine::HapticImpact::Heavy);
  EXPECT_NEAR(gRumbles[0].low, light.lowFrequency * 65535, 1);
  EXPECT_NEAR(gRumbles[0].high, light.highFrequency * 65535, 1);
  EXPECT_NEAR(gRumbles[1].low, heavy.lowFrequency * 65535, 1);
  EXPECT_NEAR(gRumbles[1].high, heavy.highFrequency * 65535, 1);
  EXPECT_FALSE(engine::Haptics::device) << "closing removes the device";

  // Unplugged: the next impact finds no controller and only the trace has it.
  SDL_JoystickDetachVirtual(device);
  gRumbles.clear();
  {
    engine::ControllerRumble rumble;
    ASSERT_TRUE(rumble.Open());
    EXPECT_FALSE(rumble.hasController());
    engine::Haptics::Play(engine::HapticImpact::Medium);
  }
  EXPECT_TRUE(gRumbles.empty());
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
