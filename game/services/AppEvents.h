#pragma once
// Process-wide ad channels. Flows ask for ads by placement and level number (the level being
// played: completeLevelsCount + 1 at the moment of the request); the ad component answers with
// ReceivedReward. Subscriptions are added and never removed; they live as long as the app.
#include <functional>
#include <string>

#include "engine/core/Channel.h"

class AppEvents {
 public:
  // An interstitial is wanted at this placement; by the ad button bindings. Args valid during the raise.
  static inline engine::Channel<std::string, int> ShowInterstitialAds{"AppEvents", "ShowInterstitialAds"};
  // A banner is wanted; raised by no flow.
  static inline engine::Channel<std::string, int> ShowBanner{"AppEvents", "ShowBanner"};
  // A rewarded ad is wanted at this placement; by the ad buttons, bonus shot, upgrade and reward-arrow offers.
  static inline engine::Channel<std::string, int> ShowRewardedAds{"AppEvents", "ShowRewardedAds"};
  // A rewarded ad closed; by AdsShowLogic, once per shown rewarded ad. rewarded: watched to its
  // reward or clicked (false: closed early). Not raised when none was ready (RewardedAdsSkipped
  // instead) or the ad failed to display. The placement is the request's.
  static inline engine::Channel<bool, std::string> ReceivedReward{"AppEvents", "ReceivedReward"};
  // Right before an ad is shown; the run screens raise the tap blocker.
  static inline engine::Channel<> AdsShow{"AppEvents", "AdsShow"};
  // An ad closed; the run screens drop the tap blocker.
  static inline engine::Channel<> AdsHidden{"AppEvents", "AdsHidden"};
  // A rewarded ad was asked for and none was ready; no handler.
  static inline engine::Channel<std::string> RewardedAdsSkipped{"AppEvents", "RewardedAdsSkipped"};
  // An interstitial was displayed or failed to display; no handler.
  static inline engine::Channel<> OnOnInterstitialCanceled{"AppEvents", "OnOnInterstitialCanceled"};
  // Show or hide the banner; raised by no flow.
  static inline engine::Channel<bool> ToggleADShow{"AppEvents", "ToggleADShow"};
  // Raised by no flow; no handler.
  static inline engine::Channel<> HideAd{"AppEvents", "HideAd"};
  // Asks whether a rewarded ad could be shown now; nobody queries it.
  static inline std::function<bool()> OnCheckInternetConnection;

  // Clears every subscription (between tests, and when a new scene replaces the old one).
  static void ResetAll() {
    ShowInterstitialAds.Clear();
    ShowBanner.Clear();
    ShowRewardedAds.Clear();
    ReceivedReward.Clear();
    AdsShow.Clear();
    AdsHidden.Clear();
    RewardedAdsSkipped.Clear();
    OnOnInterstitialCanceled.Clear();
    ToggleADShow.Clear();
    HideAd.Clear();
    OnCheckInternetConnection = nullptr;
  }
};
