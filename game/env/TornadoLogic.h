#pragma once
// Every tornado of the level. A tornado arrow raises a default tornado where it lands (or turns a
// default tornado under it big); an arrow of an element, a barrel or water touching a default
// tornado's funnel turns it into that element's tornado, once. Enemies that walk into the ground
// zone are caught and tossed (and burn, freeze or are shocked in an elemental one). When its life
// runs out the tornado collapses: a default one takes 2 health from each enemy it caught, the
// others kill all but the enemies of their own element. Routines and tweens run in scaled time.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/enemy/EnumEnemyType.h"
#include "game/env/EnumTornadoType.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine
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

  // Collapsed tornadoes, kept (inactive, under this object) for the next ones to rise: a steady
  // fight makes no copy of the template. One is taken again only once every routine that held
  // it has seen it collapse (they look every 0.3 s at most).
  static constexpr double kReuseAfter = 0.5;  // seconds of game time after it shrank away
  struct SpentTornado {
    engine::Ref<TornadoRefs> tornado;
    double since = 0.0;  // Time::time when it was kept
  };
  std::vector<SpentTornado> spent_;
  static constexpr size_t kKeptRoom = 16;  // kept tornadoes (and enemies one carries) with room from the start
  void KeepSpentTornado(TornadoRefs* tornado);
  // A kept tornado made like a fresh copy of `prefab`, placed at `point` under `parent` and
  // awake; null when none can be taken yet.
  engine::SceneObject* TakeSpentTornado(const engine::SceneObject& prefab, engine::SceneObject* parent,
                                        glm::vec3 point);
};
