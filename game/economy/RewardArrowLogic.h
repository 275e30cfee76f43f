#pragma once
// The legendary-arrow offer in the lobby, at set points of progress: the strip of the three
// legendary arrows rolls past an aim until the player shoots at it; after a watched rewarded ad
// the arrow whose icon stood under the aim is on the bow for the coming level. The grant itself
// is made by the ad receiver (AdsControlLogic::ReceiveRewardArrow), which answers with
// UIFeature.OnGetRewardArrow (watched) or OnSkipRewardArrow (closed early).
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/weapon/EnumArrowType.h"

class UIFeature;
class AdsFeature;
class AudioFeature;
class LevelFeature;
class ArrowFeature;
class SaveAndLoadDataFeature;
class TutorialFeature;
class RewardArrowViewRefs;
class ArrowRefs;

class RewardArrowLogic : public engine::Component {
  ENGINE_COMPONENT(RewardArrowLogic)
 public:
  // Won-level counts at whose level spawn the offer opens; past the last, every multiple of 4.
  static constexpr std::array<int, 6> showLevels{5, 8, 12, 15, 19, 24};
  // The strip rolls right by one cycle of the three icons, 210 canvas units apart, then jumps back.
  static constexpr float kRollDistance = 630.0f;
  static constexpr float kRollSeconds = 2.5f;
  // Where the strip stands (its local x) picks the arrow: below 105 and from 525 on the dragon,
  // from 105 the demonic, from 315 the holy arrow.
  static EnumArrowType ArrowAt(float stripX);
  static bool IsOfferLevel(int completeLevels);

  void SetIcons();
  void TryActivateView();
  void ResetWindowToDefaultView();
  void RoolleRight();
  void TryToUpgradeArrow();
  void ShowGetRewardArrow(EnumArrowType type);
  void ShowRewardArrowView();
  void HideArrowUpgradeView();
  void HideViewAndStartLevel();

  bool isRolle = true;   // the strip keeps rolling
  bool isActive = true;  // the offer screen is open

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  RewardArrowViewRefs* View() const;
  ArrowRefs* RewardArrow(EnumArrowType type) const;
  void StopStrip();
  void ArrowLanded();
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<AdsFeature> adsFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<TutorialFeature> tutorialFeature;
  bool subscribed_ = false;
};
