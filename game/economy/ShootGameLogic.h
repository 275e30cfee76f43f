#pragma once
// The bonus shot on the complete screen: an aim circles over a target until the player stops it
// with the shoot button; after a watched rewarded ad ("x3_x5") the level's reward is paid again
// three, four or five times over by the aim's distance from the centre. The payment itself is
// made by the ad receiver (AdsControlLogic::ReceiveShootGame) from LevelFeature.ShootReward.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class UIFeature;
class AdsFeature;
class AudioFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class ShootButtonRefs;

class ShootGameLogic : public engine::Component {
  ENGINE_COMPONENT(ShootGameLogic)
 public:
  // Squared aim distances (reference pixels²) of the band edges: farther than 75 pays x3, farther
  // than 30 up to 75 pays x4, up to 30 pays x5.
  static constexpr float kX3Beyond = 5625.0f;
  static constexpr float kX4Beyond = 900.0f;

  void TryStartAiming(bool Result);
  void InitMoneyStrings();
  void ResetGameToDefaultView();
  void SetRewardText();
  void SetReward();
  void StopAim();
  // The multiplier of the band the squared distance d² falls in: 3, 4 or 5.
  static int Multiplier(float sqrMagnitude);

  bool isAiming = false;
  std::string x3_Reward;
  std::string x4_Reward;
  std::string x5_Reward;
  float AimSqrMagnitude = 0.0f;

 protected:
  void Awake() override;

 private:
  engine::Routine AimAnimation();
  ShootButtonRefs* ButtonRefs() const;
  void MeasureAim();
  void ArrowLanded();
  void AskForAd();
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<AdsFeature> adsFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::RoutineHandle aimRoutine_;  // one aim at a time, stopped when the screen is left
};
