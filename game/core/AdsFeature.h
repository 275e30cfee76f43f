#pragma once
// Hub of the advertisements: readiness flags, rewarded buttons, the SDK key and ad unit ids
// (build settings) and the placement names carried by ad requests and results.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/services/AdsSettings.h"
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

  // Build settings (assets/AdsSettings.json, set by the scene). When the hub wakes, the key and
  // unit ids are taken from them, overriding whatever the scene put here. Never logged or traced.
  std::shared_ptr<AdsSettings> Settings;
  std::string ZorSdkKey;
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string RewardedInterstitialAdUnitId;
  std::string BannerAdUnitId;
  std::string MRecAdUnitId;

  // Placements.
  std::string REVIVE = "revive";
  std::string SHOOT_GAME = "x3_x5";
  std::string SHOP_MONEY = "shop_extra_money";
  std::string SHOP_BOW = "shop_buy_bow";
  std::string ARROW_UPGRADE = "arrow_upgrade";
  std::string HOLY_ARROW = "holy_arrow";
  std::string DEMONIC_ARROW = "demonic_arrow";
  std::string DRAGON_ARROW = "dragon_arrow";

 protected:
  void Awake() override;
};
