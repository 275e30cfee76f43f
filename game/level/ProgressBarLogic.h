#pragma once
// The progress bar of the running level: the share of the path walked, and the level numbers.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class UIFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class PlayerFeature;

class ProgressBarLogic : public engine::Component {
  ENGINE_COMPONENT(ProgressBarLogic)
 public:
  void UpdateBarData();
  void StartUpdateProgressBar();

  float levelDistance = 0.0f;  // 1 / path length of the current level

 protected:
  void Awake() override;

 private:
  engine::Routine UpdateProgress();
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<PlayerFeature> playerFeature;
};
