#pragma once
// Wires the stop positions of a freshly built level: the first collider that enters a stop
// position's trigger stops the player there and opens the next enemy stage. Each stop fires once.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class LevelFeature;
class PlayerFeature;
class EnemyFeature;

class SubscribeStopPosLogic : public engine::Component {
  ENGINE_COMPONENT(SubscribeStopPosLogic)
 public:
  void SubscribeStopPos();
  void OnPlayerStopInvoke(engine::Collider* stopCollider);

 protected:
  void Awake() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<EnemyFeature> enemyFeature;
};
