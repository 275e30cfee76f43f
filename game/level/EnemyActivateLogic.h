#pragma once
// Starts the current stage's living enemies walking when the player stands at it, and advances
// the stage once it is cleared (on a boss level the last enemy camp also waits for the boss).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelFeature;
class EnemyFeature;
class PlayerFeature;
class BossFeature;

class EnemyActivateLogic : public engine::Component {
  ENGINE_COMPONENT(EnemyActivateLogic)
 public:
  void ActivateStageEnemy();
  void TryNextStage();
  // Every enemy of the level's camps at rest (Ragdoll::Rest) until its camp is activated.
  void RestStages();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<BossFeature> bossFeature;
  bool subscribed_ = false;
};
