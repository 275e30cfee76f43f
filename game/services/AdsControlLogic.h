#pragma once
// Binds the screens' ad buttons to ad requests, keeps AdsFeature's availability flags and the
// rewarded buttons' look in step with the ad network (polled every 2 s of game time), and turns
// each closed rewarded ad into its reward: six receivers on AppEvents.ReceivedReward, each
// filtering by placement (revive, bonus shot, shop money, shop bow, arrow upgrade, legendary
// arrow).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class AdsFeature;
class ArrowFeature;
class BossFeature;
class BowFeature;
class EnemyFeature;
class LevelFeature;
class RewardedButtonRefs;
class SaveAndLoadDataFeature;
class ShopFeature;
class UIFeature;

class AdsControlLogic : public engine::Component {
  ENGINE_COMPONENT(AdsControlLogic)
 public:
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadData;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<AdsFeature> adsFeature;
  engine::Ref<ShopFeature> shopFeature;
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;

  static constexpr float kPollSeconds = 2.0f;  // availability polling, scaled game time
  static constexpr float kDimmedAlpha = 0.4f;  // a rewarded button while no ad is ready

  void SubscribeAdButtons();
  void SubscribeReceivers();
  void StateSetter();
  void UpdateRewardButtonState(RewardedButtonRefs* rewardButton);
  void TryShowInterstitialAd(const std::string& placement);

  void ShowRewardedForRevive();
  void ShowRewardedForExtraMoney();
  void ShowRewardedForBows();

  void ReceiveRevive(bool rewarded, const std::string& placement);
  void ReceiveExtraMoney(bool rewarded, const std::string& placement);
  void ReceiveShootGame(bool rewarded, const std::string& placement);
  void ReceiveBowReward(bool rewarded, const std::string& placement);
  void ReceiveArrowUpgrade(bool rewarded, const std::string& placement);
  void ReceiveRewardArrow(bool rewarded, const std::string& placement);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  int Level() const;  // completeLevelsCount + 1, read now
  engine::Routine Poll();
  bool subscribed_ = false;
};
