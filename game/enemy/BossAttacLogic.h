#pragma once
// The boss that reaches the player ends the run: its main trigger meeting the player plays
// PlayerDead, sets its "Attack" trigger and stops it; the attack then plays out in front of the
// camera (PlayerCaughtLogic) and the run becomes LevelFailed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class LevelFeature;
class EnemyFeature;
class BossFeature;
class AudioFeature;
class BossRefs;

class BossAttacLogic : public engine::Component {
  ENGINE_COMPONENT(BossAttacLogic)
 public:
  void SubsctibeAttakBoss();
  void TryAttack(engine::Collider* collider, BossRefs* boss);

 protected:
  void Awake() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<AudioFeature> audioFeature;
};
