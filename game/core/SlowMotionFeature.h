#pragma once
// Hub of the slow motion: its settings only.
#include <memory>

#include "engine/core/Component.h"
#include "game/env/SlowMotionSettings.h"

class SlowMotionFeature : public engine::Component {
  ENGINE_COMPONENT(SlowMotionFeature)
 public:
  std::shared_ptr<SlowMotionSettings> settings;  // designer-set (assets/SlowMotionSettings.json)
};
