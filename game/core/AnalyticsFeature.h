#pragma once
// Hub of the analytics: a persistent service.
#include <string>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"

class AnalyticsFeature : public engine::Component {
  ENGINE_COMPONENT(AnalyticsFeature)
 public:
  // A tutorial part was completed (its number); nothing raises it.
  engine::Channel<int> OnTutorialPartCompleteEventSend{"AnalyticsFeature", "OnTutorialPartCompleteEventSend"};
  // A free skill was taken; by ArrowUpgradeLogic. No arguments.
  engine::Channel<> OnGetFreeSkill{"AnalyticsFeature", "OnGetFreeSkill"};

  // The three ad events, each to be reported with its parameters in this order (ad_type,
  // placement, result, connection) and the buffer sent at once; by AdsShowLogic. Strings valid
  // during the raise.
  // "video_ads_available": result "success" or "not_available".
  engine::Channel<std::string, std::string, std::string, bool> Tallium_VideoAdsAvailable{"AnalyticsFeature",
                                                                                         "Tallium_VideoAdsAvailable"};
  // "video_ads_started": result "start".
  engine::Channel<std::string, std::string, std::string, bool> Tallium_VideoAdsStarted{"AnalyticsFeature",
                                                                                       "Tallium_VideoAdsStarted"};
  // "video_ads_watch": result "watched", "clicked" or "canceled".
  engine::Channel<std::string, std::string, std::string, bool> Tallium_VideoAdsWatch{"AnalyticsFeature",
                                                                                     "Tallium_VideoAdsWatch"};

  bool SendInPackages = false;  // designer-set: queue events instead of sending each at once
};
