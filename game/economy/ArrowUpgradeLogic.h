#pragma once
// The arrow skill offer, shown after the unlock bar at the offer levels: the very first offer is
// free, later ones cost a rewarded ad (placement: the skill's analytics name, granted by the ad
// receiver) and may be declined; declined skills wait in SkippedArrowSkills and come back once
// the ordinary sequence is exhausted or reaches a skill that opens with its arrow.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/weapon/EnumArrowSkills.h"
#include "game/weapon/SkillData.h"

class UIFeature;
class ArrowFeature;
class AnalyticsFeature;
class SaveAndLoadDataFeature;
class ArrowRefs;

class ArrowUpgradeLogic : public engine::Component {
  ENGINE_COMPONENT(ArrowUpgradeLogic)
 public:
  void TryShowArrowUpgradeView();
  void TryToUpgradeArrow();
  void FreeSkillClick();
  void HideArrowUpgradeView();
  void UpgradeArrow();
  ArrowRefs* GetSkillArrow(EnumArrowSkills SkillType) const;

  SkillData currentSkill;  // Type None while nothing is on offer

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void CheckSettings();
  bool ChooseSkill(bool arrowEarned);
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<AnalyticsFeature> analyticsFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;
};
