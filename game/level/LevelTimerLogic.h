#pragma once
// Counts the whole seconds of real time spent running the current level (slow motion does not
// slow it) into the saved record's timeOnLevel.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class LevelFeature;
class SaveAndLoadDataFeature;

class LevelTimerLogic : public engine::Component {
  ENGINE_COMPONENT(LevelTimerLogic)
 public:
  void TryStartTimer();

 protected:
  void Awake() override;

 private:
  engine::Routine Timer();
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
};
