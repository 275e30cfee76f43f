#pragma once
// The arrow unlock bar on the complete screen: how far the player is toward the next arrow kind,
// one step per win; once every kind is open it fills toward the "Nature Arrow", which never
// completes. After its animation it triggers the skill offer (at the offer levels) and the coins
// of the level's reward.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class UIFeature;
class ArrowFeature;
class AudioFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class ArrowRefs;

class OpenBarLogic : public engine::Component {
  ENGINE_COMPONENT(OpenBarLogic)
 public:
  void UpdateBarData();
  // Spans of ArrowSettings.ArrowsOpenLevels around the won-level count c.
  int GetLvl(int currentLvl) const;
  float GetLvlPercent(int currentLvl) const;
  ArrowRefs* GetOpenArrow(int currentLvl) const;
  // True when a skill offer follows the win that made the count c.
  bool IsOfferLevel(int c) const;

  bool isAllArrowsOpen = false;
  int lvl = 0;
  float percent = 0.0f;

 protected:
  void Awake() override;

 private:
  engine::Routine OpenBarProgress();
  void SetFill(float fill);
  int CountAtSpawn() const { return countAtSpawn_; }
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  int countAtSpawn_ = 0;  // completeLevelsCount when the bar data was computed
};
