#pragma once
// Drives the ad network: starts it when it wakes, keeps one interstitial and one rewarded ad
// loaded (retrying failed loads after 2, 4, 8, ... 64 s of game time), paces interstitials (none
// in the first 35 s, none within 35 s of the last ad request or close, none before two wins),
// shows ads on the AppEvents requests, reports the three ad analytics events and hands every
// closed rewarded ad back through AppEvents.ReceivedReward.
//
// Persistent: lives for the whole run of the app. Timers run in scaled game time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/AdNetwork.h"

class AdsFeature;
class AnalyticsFeature;
class SaveAndLoadDataFeature;

class AdsShowLogic : public engine::Component {
  ENGINE_COMPONENT(AdsShowLogic)
 public:
  bool _isBannerShowing = false;
  bool _isMRecShowing = false;
  int _interstitialRetryAttempt = 0;
  int _rewardedRetryAttempt = 0;
  int _rewardedInterstitialRetryAttempt = 0;
  float _timerWaitNextAd = 0.0f;  // seconds before an interstitial may be shown; set on wake
  float _timeWaitNextAd = 35.0f;
  bool isInterstitalReportEventBlock = false;
  int interstitialReportDelay = 3;  // seconds a handled interstitial close blocks further ones
  std::string _adPlacement;
  int _adLevel = 0;
  std::string _bannerPlacement;
  int _bannerLevel = 0;
  bool _adsClicked = false;
  bool _adsRewarded = false;
  bool _bannerCanShow = false;
  bool _canShowAd = true;
  bool _showAd = true;
  engine::Ref<AdsFeature> adsFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadData;

  void InitZorSdk();
  void ShowInterstitial(const std::string& placement, int level);
  void ShowRewardedAd(const std::string& placement, int level);
  void LoadInterstitial();
  void LoadRewardedAd();
  void LoadRewardedInterstitialAd();
  void ResetNextAdTimer();
  bool IsRewardedAdReady();
  bool CheckInternet();
  // Banners are not shown by any flow; a toggle only records the wish.
  void ShowBannerAds(const std::string& placement, int level);
  void ToggleBannerVisibility(bool visible);

  void Tallium_VideoAdsAvailable(const std::string& ad_type, const std::string& placement, const std::string& result,
                                 bool connection);
  void Tallium_VideoAdsStarted(const std::string& ad_type, const std::string& placement, const std::string& result,
                               bool connection);
  void Tallium_VideoAdsWatch(const std::string& ad_type, const std::string& placement, const std::string& result,
                             bool connection);

  // Seconds before the n-th consecutive failed load is tried again: 2^min(6, n).
  static float RetryDelay(int attempt);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnSdkInitialized();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  // Interstitial callbacks.
  void OnInterstitialLoaded(const engine::AdInfo& info);
  void OnInterstitialLoadFailed(const engine::AdErrorInfo& error);
  void OnInterstitialDisplayed();
  void OnInterstitialClicked();
  void OnInterstitialDisplayFailed(const engine::AdErrorInfo& error);
  void OnInterstitialHidden();
  // Rewarded callbacks.
  void OnRewardedAdLoaded();
  void OnRewardedAdLoadFailed(const engine::AdErrorInfo& error);
  void OnRewardedAdDisplayFailed(const engine::AdErrorInfo& error);
  void OnRewardedAdDisplayed();
  void OnRewardedAdClicked();
  void OnRewardedAdReceivedReward(const engine::AdReward& reward);
  void OnRewardedAdHidden();

  AnalyticsFeature* analytics() const;
  engine::Ref<AnalyticsFeature> analyticsFeature_;
  bool initStarted_ = false;
};
