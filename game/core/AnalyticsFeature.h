#pragma once
// Hub of the analytics: a persistent service.
#include <string>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/services/AnalyticsParams.h"

class AnalyticsFeature : public engine::Component {
  ENGINE_COMPONENT(AnalyticsFeature)
 public:
  // A tutorial part was completed (its number); nothing raises it.
  engine::Channel<int> OnTutorialPartCompleteEventSend{"AnalyticsFeature", "OnTutorialPartCompleteEventSend"};
  // A free skill was taken; by ArrowUpgradeLogic. No arguments.
  engine::Channel<> OnGetFreeSkill{"AnalyticsFeature", "OnGetFreeSkill"};

  // Report this event straight to the analytics SDK and send its buffer: neither queued nor
  // mirrored to the social SDK. By the ads ("video_ads_available", "video_ads_started",
  // "video_ads_watch") and the bow shop ("skin_unlock"); handled by SendAnalytickSystem. The name
  // and parameters are valid during the raise only.
  engine::Channel<const std::string&, const engine::AnalyticsParams&> OnReportEvent{"AnalyticsFeature",
                                                                                    "OnReportEvent"};

  bool SendInPackages = false;  // designer-set: queue events instead of sending each at once
};
