#pragma once
// Hub of the rate-us prompt.
#include <memory>
#include <string>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "game/services/RateUsSettings.h"

class RateUsFeature : public engine::Component {
  ENGINE_COMPONENT(RateUsFeature)
 public:
  // Show the rate-us view; nothing raises it. No arguments.
  engine::Channel<> OnShowRateView{"RateUsFeature", "OnShowRateView"};
  // The dialog closed (show reason, rating in stars); by RateUsShowLogic. The string is valid during
  // the raise only.
  engine::Channel<std::string, int> OnRatedUs{"RateUsFeature", "OnRatedUs"};

  std::shared_ptr<RateUsSettings> Settings;  // designer-set (assets/RateUsSettings.json)
};
