#pragma once
// Starts the tutorial step whose completed-level count is the player's at every level spawn
// (after a failure the same step runs again from its start), and has the running step stop when
// the next level starts to build.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class TutorialFeature;
class LevelFeature;
class UIFeature;
class SaveAndLoadDataFeature;

class TutorialActivatorLogic : public engine::Component {
  ENGINE_COMPONENT(TutorialActivatorLogic)
 public:
  void TryActivateTutor();
  void ResetTutorCoroutines();
  // Every arrow button and the shoot area enabled again; the instruction line and the hints hidden.
  void ResetTutorBlocking();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<TutorialFeature> tutorialFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;
};
