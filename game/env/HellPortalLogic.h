#pragma once
// A demonic arrow in a living enemy opens a hell portal beside it: the body freezes where it
// fell, a hand rises from the portal, grips the chest and drags the enemy down; the enemy is held
// at 1 health point meanwhile and dies (counting for its stage) once it has gone under. One timed
// routine per portal, in scaled time; all stop when the next level starts to spawn.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class EnvFeature;
class EnemyFeature;
class LevelFeature;
class PlayerFeature;
class EnemyRefs;

class HellPortalLogic : public engine::Component {
  ENGINE_COMPONENT(HellPortalLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<PlayerFeature> playerFeature;
  float MoveUpDuration = 0.7f;   // seconds the hand takes to rise
  float MoveDowDuration = 1.4f;  // seconds it takes to sink with the enemy

  void SpawnPortal(EnemyRefs* enemy);
  engine::Routine PortalActions(engine::Ref<EnemyRefs> enemy);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};
