#pragma once
// Developer panel: two buttons that jump one level back or forward (the run state is untouched).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class ArrowFeature;

class CheatPanelLogic : public engine::Component {
  ENGINE_COMPONENT(CheatPanelLogic)
 public:
  void LoadPrevLevel();
  void LoadNextLevel();

 protected:
  void Awake() override;

 private:
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<ArrowFeature> arrowFeature;
};
