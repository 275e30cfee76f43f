#pragma once
// Explosive barrels. A fire or holy arrow blows a barrel up: the model goes, the explosion plays,
// OnExplode goes out once, and every enemy whose root collider is inside the blast dies, thrown
// away from it. A magic arrow swells the barrel (a wider blast later) and, past five swellings,
// makes it vanish; a tornado arrow with its skill only sets off the effect (a fire tornado rises
// there). Wired to the barrels of each level when it spawns.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class EnvFeature;
class LevelFeature;
class EnemyFeature;
class AudioFeature;
class ExplosionRefs;
class EnemyRefs;

class ExplodeObjectsLogic : public engine::Component {
  ENGINE_COMPONENT(ExplodeObjectsLogic)
 public:
  // Added to each swelling of the blast radius, in world units.
  static constexpr float kRadiusPerSwelling = 0.3f;

  // Adds the arrow listener to every active barrel of the current level.
  void InitExplosers();
  void Explode(engine::Collider* collider, ExplosionRefs* explosion);

  void FireArrowHitActions(ExplosionRefs* explosion);
  void HolyArrowHitActions(ExplosionRefs* explosion);
  void MagicArrowHitActions(ExplosionRefs* explosion);
  void TornadoArrowHitActions(ExplosionRefs* explosion);
  // Kills every enemy whose root collider overlaps the sphere; throws it away from the centre.
  void ExploreEnemiesAround(glm::vec3 center, float radius);

 protected:
  void Awake() override;

 private:
  // The effect leaves the model (so it outlives it), stands upright and plays; the model goes on
  // the next frame, once the physics has told every side of this contact (the barrel's trigger
  // is on the model, and the arrow's own reaction must still see it).
  void PlayExplosionEffect(ExplosionRefs* explosion);
  void Explosion(ExplosionRefs* explosion);

  engine::Ref<EnvFeature> envFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<AudioFeature> audioFeature;
  // A blast's overlap results and victims, kept for the next one (no allocation once warm).
  static constexpr size_t kBlastRoom = 256;
  std::vector<engine::Collider*> hits_;
  std::vector<engine::Ref<EnemyRefs>> victims_;
  bool blasting_ = false;
};
