#pragma once
// Hub of the analytics: a persistent service.
#include "engine/core/Channel.h"
#include "engine/core/Component.h"

class AnalyticsFeature : public engine::Component {
  ENGINE_COMPONENT(AnalyticsFeature)
 public:
  // A tutorial part was completed (its number); nothing raises it.
  engine::Channel<int> OnTutorialPartCompleteEventSend{"AnalyticsFeature", "OnTutorialPartCompleteEventSend"};
  // A free skill was taken; by ArrowUpgradeLogic. No arguments.
  engine::Channel<> OnGetFreeSkill{"AnalyticsFeature", "OnGetFreeSkill"};

  bool SendInPackages = false;  // designer-set: queue events instead of sending each at once
};
