#pragma once
// An explosive barrel in a level: its blast radius, how often magic has swollen it, its trigger's
// catcher, the explosion effect and the visible barrel.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class ParticleSystem;
}
class CollisionCatcher;

class ExplosionRefs : public engine::Component {
  ENGINE_COMPONENT(ExplosionRefs)
 public:
  float DamagableTriggerRadius = 3.0f;  // world units; the blast reaches this + BarrelScale x 0.3
  int BarrelScale = 0;                  // +1 for each magic arrow; past 5 the next one makes it vanish
  engine::Ref<::CollisionCatcher> CollisionCatcher;
  engine::Ref<engine::ParticleSystem> ExplosionEffect;  // detached from the model when it goes off
  engine::Ref<engine::SceneObject> Model;               // the visible barrel; hidden by the explosion
};
