#include "game/core/AdsFeature.h"

void AdsFeature::Awake() {
  if (!Settings) return;  // the loader has logged why
  ZorSdkKey = Settings->ZorSdkKey;
  RewardedInterstitialAdUnitId = Settings->RewardedInterstitialAdUnitId;
  MRecAdUnitId = Settings->MRecAdUnitId;
  // The build's own unit ids win over scene values.
  InterstitialAdUnitId = Settings->InterstitialAdUnitId;
  RewardedAdUnitId = Settings->RewardedAdUnitId;
  BannerAdUnitId = Settings->BannerAdUnitId;
}
