#pragma once
// At every stop of the player: the boss starts walking when the stop is the boss stage (the
// second-to-last stage), and the princess is freed at the last one (she dances, the kiss plays,
// the cage falls apart).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class EnemyFeature;
class BossFeature;

class BossActivateLogic : public engine::Component {
  ENGINE_COMPONENT(BossActivateLogic)
 public:
  void TryActivateBoss();
  void TryActivatePrincess();

 protected:
  void Awake() override;

 private:
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BossFeature> bossFeature;
};
