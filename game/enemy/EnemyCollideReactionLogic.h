#pragma once
// Physical reactions of enemies: an enemy whose main trigger touches the player ends the run.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class LevelFeature;
class EnemyFeature;
class AudioFeature;
class EnemyRefs;

class EnemyCollideReactionLogic : public engine::Component {
  ENGINE_COMPONENT(EnemyCollideReactionLogic)
 public:
  void SubsctibeEnemies();
  void SubsctibeEnemy(EnemyRefs* enemy);
  void TryAttack(engine::Collider* collider, EnemyRefs* enemy);

 protected:
  void Awake() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<AudioFeature> audioFeature;
};
