#pragma once
// A dragon arrow in a living enemy summons a dragon above the player: it swoops on the part the
// arrow hit, seizes the enemy by the chest and carries it off toward the horizon, where the enemy
// dies (counting for its stage). The enemy is held at 1 health point meanwhile. One timed routine
// per dragon, in scaled time; all stop when the next level starts to spawn. The dragon stays in
// its level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class EnvFeature;
class EnemyFeature;
class LevelFeature;
class PlayerFeature;
class EnemyRefs;
class RagdollPartRefs;
class DragonRefs;

class DragonLogic : public engine::Component {
  ENGINE_COMPONENT(DragonLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<PlayerFeature> playerFeature;
  float MoveToDuration = 0.8f;   // seconds; the swoop takes twice this, re-aimed halfway
  float MoveOutDuration = 4.0f;  // seconds of the flight away with the prey

  void SpawnDragon(EnemyRefs* Enemy, RagdollPartRefs* Part);
  engine::Routine DragonMove(engine::Ref<DragonRefs> dragon, engine::Ref<EnemyRefs> enemy,
                             engine::Ref<RagdollPartRefs> CatchPart);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};
