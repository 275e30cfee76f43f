#pragma once
// Every tornado of the level. A tornado arrow raises a default tornado where it lands (or turns a
// default tornado under it big); an arrow of an element, a barrel or water touching a default
// tornado's funnel turns it into that element's tornado, once. Enemies that walk into the ground
// zone are caught and tossed (and burn, freeze or are shocked in an elemental one). When its life
// runs out the tornado collapses: a default one takes 2 health from each enemy it caught, the
// others kill all but the enemies of their own element. Routines and tweens run in scaled time.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/enemy/EnumEnemyType.h"
#include "game/env/EnumTornadoType.h"

namespace engine {
class Collider;
}
class EnvFeature;
class LevelFeature;
class EnemyFeature;
class AudioFeature;
class ArrowFeature;
class ArrowRefs;
class EnemyRefs;
class TornadoRefs;

class TornadoLogic : public engine::Component {
  ENGINE_COMPONENT(TornadoLogic)
 public:
  static constexpr float kAliveCheckPeriod = 0.5f;  // seconds of game time

  void TrySpawnTornado(engine::Collider* arrowHitCollider, ArrowRefs* arrow);
  void SpawnTornado(engine::Collider* arrowHitCollider, ArrowRefs* arrow);
  void SubscribeTornado(TornadoRefs* tornado);
  engine::Routine CheckTornadoAliveStatus(engine::Ref<TornadoRefs> tornado);
  void ChangeTornadoType(engine::Collider* enterCollider, TornadoRefs* tornado);
  void NewTypeTornadoActivate(TornadoRefs* tornado, EnumTornadoType Type, float Scale, float AliveTime);
  void AddEnemy(engine::Collider* entryCollider, TornadoRefs* tornado);
  void TossEnemiesInTornado(TornadoRefs* tornado);
  void TossEnemyInTornado(EnemyRefs* enemy, TornadoRefs* tornado);
  void AddElementalEffect(TornadoRefs* tornado, EnemyRefs* enemy);
  void DestroyTornado(TornadoRefs* tornado);
  void TornadoDestroyEffect(TornadoRefs* tornado);
  // The enemy element a collapsing tornado only hurts; None for a default tornado.
  static EnumEnemyType GetImmunityEnemy(const TornadoRefs* tornado);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  bool subscribed_ = false;
};
