#pragma once
// The ad SDK's build settings: its key and the ad unit identifiers (assets/AdsSettings.json).
// They are secrets of the build: nothing writes them to the log, the trace or analytics.
#include <string>

#include "engine/core/JsonReader.h"

struct AdsSettings {
  std::string ZorSdkKey;             // 86 letters, digits, hyphens and underscores
  std::string InterstitialAdUnitId;  // 16 lowercase hexadecimal digits each
  std::string RewardedAdUnitId;
  std::string BannerAdUnitId;
  std::string RewardedInterstitialAdUnitId;  // not configured
  std::string MRecAdUnitId;                  // not configured
};

inline void ReadJson(engine::JsonReader& r, AdsSettings& s) {
  r.Field("ZorSdkKey", s.ZorSdkKey);
  r.Field("InterstitialAdUnitId", s.InterstitialAdUnitId);
  r.Field("RewardedAdUnitId", s.RewardedAdUnitId);
  r.Field("BannerAdUnitId", s.BannerAdUnitId);
  r.Field("RewardedInterstitialAdUnitId", s.RewardedInterstitialAdUnitId);
  r.Field("MRecAdUnitId", s.MRecAdUnitId);
}
