#pragma once
// The buttons that move the run between its states: Start, Next / No thanks, Retry, Restart.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class AudioFeature;

class InitStateButtonsLogic : public engine::Component {
  ENGINE_COMPONENT(InitStateButtonsLogic)
 public:
  void StartButton();
  void NextButton();
  void RetryButton();
  void RestartButton();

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
