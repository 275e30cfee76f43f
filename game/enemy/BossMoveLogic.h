#pragma once
// Walks the boss toward the player while it walks and is neither frozen nor shocked, exactly
// as an enemy walks (a turn by the frame time's fraction of the remaining angle, then a step
// of the enemies' MoveSpeed). Scaled game time.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelFeature;
class EnemyFeature;
class BossFeature;
class PlayerFeature;

class BossMoveLogic : public engine::Component {
  ENGINE_COMPONENT(BossMoveLogic)
 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<PlayerFeature> playerFeature;
};
