#pragma once
// Pools of water. Each pool remembers the enemies whose root collider stands in it and passes an
// arrow's element on to all of them: ice freezes them (a fire enemy freezes to death), electro
// shocks them, holy gives them the beam; a magic arrow, or a tornado arrow with its skill, makes
// the pool vanish. Every arrow splashes. Wired to the pools of each level when it spawns.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class EnvFeature;
class LevelFeature;
class EnemyFeature;
class AudioFeature;
class ArrowRefs;
class WaterRefs;

class WaterLogic : public engine::Component {
  ENGINE_COMPONENT(WaterLogic)
 public:
  // Adds enter, exit and reaction listeners to every active pool of the current level.
  void InitWater();
  void Enter(engine::Collider* enterCollider, WaterRefs* water);
  void Exit(engine::Collider* exitCollider, WaterRefs* water);
  void Reaction(engine::Collider* collider, WaterRefs* water);

  void IceArrowHitActions(ArrowRefs* arrow, WaterRefs* water);
  void ElectroArrowHitActions(ArrowRefs* arrow, WaterRefs* water);
  void MagicArrowHitActions(WaterRefs* water);
  void HolyArrowHitActions(WaterRefs* water);
  void TornadoArrowHitActions(ArrowRefs* arrow, WaterRefs* water);

 protected:
  void Awake() override;

 private:
  // The pool shrinks to nothing in 1 s; its trigger goes off on the next frame, once the physics
  // has told every side of this contact (the arrow sticks in the pool as it would anywhere).
  void Vanish(WaterRefs* water);

  engine::Ref<EnvFeature> envFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<AudioFeature> audioFeature;
};
