#pragma once
// The lobby's level caption: "LEVEL N", or the boss caption on a boss level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIFeature;
class LevelFeature;
class SaveAndLoadDataFeature;

class InitLevelTextsLogic : public engine::Component {
  ENGINE_COMPONENT(InitLevelTextsLogic)
 public:
  void InitTexts();

 protected:
  void Awake() override;

 private:
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
};
