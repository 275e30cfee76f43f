#pragma once
// A pool of water in a level: its trigger, its surface, its effects and the enemies standing in it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine
class CollisionCatcher;
class EnemyRefs;

class WaterRefs : public engine::Component {
  ENGINE_COMPONENT(WaterRefs)
 public:
  engine::Ref<CollisionCatcher> collisionCatcher;      // enter and exit of the water trigger
  engine::Ref<engine::Collider> waterCollider;         // the trigger; off once the water has vanished
  engine::Ref<engine::MeshRenderer> waterRenderer;     // the surface; its material has "_BaseColor"
  engine::Ref<engine::ParticleSystem> splashEffect;    // moved to where an arrow enters
  engine::Ref<engine::ParticleSystem> shockEffect;     // sparks over the whole pool
  std::vector<engine::Ref<EnemyRefs>> EnemiesInWater;  // one entry per root-collider enter; may repeat
};
