#pragma once
// Places the selected bow in the player's hands: on every level spawn and every bow switch the
// old bow (with its loaded arrow) goes and a fresh one of the saved selectedBow takes its place.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BowFeature;
class PlayerFeature;
class LevelFeature;
class SaveAndLoadDataFeature;

class BowSelectLogic : public engine::Component {
  ENGINE_COMPONENT(BowSelectLogic)
 public:
  void SetContainer();
  void UpdateCurrentBow();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
};
