#pragma once
// Walks the current stage's enemies toward the player: each turns a little toward the player
// every frame (the frame time is the fraction of the remaining angle) and steps forward.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelFeature;
class EnemyFeature;
class PlayerFeature;

class EnemyMoveLogic : public engine::Component {
  ENGINE_COMPONENT(EnemyMoveLogic)
 public:
  void StopActiveEnemies();

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<PlayerFeature> playerFeature;
};
