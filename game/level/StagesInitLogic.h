#pragma once
// Builds the stage list of a freshly built level: the enemy camps in file order, then the finish
// camp, each with the enemies found under it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelFeature;
class EnemyFeature;

class StagesInitLogic : public engine::Component {
  ENGINE_COMPONENT(StagesInitLogic)
 public:
  void StagesInit();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  bool subscribed_ = false;
};
