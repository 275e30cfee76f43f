#pragma once
// Shows and hides the screens for each run state, opens the level-load screen while a level is
// built, and raises the tap blocker around advertisements.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class UIFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class AudioFeature;

class ChangeViewsLogic : public engine::Component {
  ENGINE_COMPONENT(ChangeViewsLogic)
 public:
  void ChangeUIView();
  void ShowLevelLoadView();
  void HideLevelLoadView();
  void ShowAdClickBlock();
  void CloseAdClickBlock();

  static constexpr float kAdClickBlockSeconds = 1.2f;  // game time

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<AudioFeature> audioFeature;
  bool subscribed_ = false;
};
