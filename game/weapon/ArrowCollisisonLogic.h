#pragma once
// Each arrow's own reaction to the first trigger it enters: it sticks in what it hit, vanishes,
// or flies on through the sky; some kinds raise an environment channel (tornado, meteor, ice
// spikes). The arrow's hit collider is switched off at the first contact, so one arrow reacts once.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class BowFeature;
class ArrowFeature;
class EnvFeature;
class EnemyFeature;
class ArrowRefs;

class ArrowCollisisonLogic : public engine::Component {
  ENGINE_COMPONENT(ArrowCollisisonLogic)
 public:
  void SubscribeArrowToReaction(ArrowRefs* arrow);
  void CollisionReaction(engine::Collider* enterCollider, ArrowRefs* arrow);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void LeaveActiveList(ArrowRefs* arrow);
  void Stick(ArrowRefs* arrow, engine::Collider* to);
  void PlayCollisionEffect(ArrowRefs* arrow);
  void PlayHeadEffect(ArrowRefs* arrow);

  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  bool subscribed_ = false;
};
