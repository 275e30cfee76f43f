#pragma once
// Hub of the haptics: requests for a light, medium or hard pulse, and the on/off switch.
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/feedback/IconSwitchRefs.h"

class VibroFeature : public engine::Component {
  ENGINE_COMPONENT(VibroFeature)
 public:
  // A light pulse; by the bow, arrow buttons, enemy and boss damage and the haptics switch.
  engine::Channel<> OnVibrateLight{"VibroFeature", "OnVibrateLight"};
  // A medium pulse; nothing raises it. No arguments.
  engine::Channel<> OnVibrateMedium{"VibroFeature", "OnVibrateMedium"};
  // A hard pulse; by enemy and boss damage. No arguments.
  engine::Channel<> OnVibrateHard{"VibroFeature", "OnVibrateHard"};

  engine::Ref<IconSwitchRefs> Icon;  // haptics on/off switch
};
