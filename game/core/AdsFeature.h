#pragma once
// Hub of the advertisements: readiness flags, rewarded buttons, the SDK key and ad unit ids
// (build settings) and the placement names carried by ad requests and results.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/services/RewardedButtonRefs.h"

class AdsFeature : public engine::Component {
  ENGINE_COMPONENT(AdsFeature)
 public:
  bool isRewardReady = false;
  bool isInterstitialReady = false;
  std::vector<engine::Ref<RewardedButtonRefs>> RewardedButtons;
  std::function<bool()> GetRewadedAdState;  // set by the ad component

  // The SDK is initialised; nothing raises it. No arguments.
  engine::Channel<> OnInit{"AdsFeature", "OnInit"};

  // Build settings.
  std::string ZorSdkKey = "local-ad-network";
  std::string InterstitialAdUnitId = "interstitial";
  std::string RewardedAdUnitId = "rewarded";
  std::string RewardedInterstitialAdUnitId = "rewarded-interstitial";
  std::string BannerAdUnitId = "banner";
  std::string MRecAdUnitId = "mrec";

  // Placements.
  std::string REVIVE = "revive";
  std::string SHOOT_GAME = "x3_x5";
  std::string SHOP_MONEY = "shop_extra_money";
  std::string SHOP_BOW = "shop_buy_bow";
  std::string ARROW_UPGRADE = "arrow_upgrade";
  std::string HOLY_ARROW = "holy_arrow";
  std::string DEMONIC_ARROW = "demonic_arrow";
  std::string DRAGON_ARROW = "dragon_arrow";
};
