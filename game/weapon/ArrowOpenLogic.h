#pragma once
// Which arrow buttons are shown: the first two always, then one more for every unlock level the
// player's completed-level count has reached. Recomputed at every level spawn.
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ArrowFeature;
struct ArrowSettings;
class LevelFeature;
class UIFeature;
class SaveAndLoadDataFeature;

class ArrowOpenLogic : public engine::Component {
  ENGINE_COMPONENT(ArrowOpenLogic)
 public:
  void UpdateArrowButtonsState();
  // How many of the select bar's buttons are open after `completed` levels: the first two, then
  // one for each unlock level reached (they ascend: the count stops at the first not reached).
  static size_t OpenButtons(const ArrowSettings& settings, int completed);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;
};
