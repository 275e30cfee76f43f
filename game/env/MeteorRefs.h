#pragma once
// The root of a meteor template (EnvSettings.MeteorPrefabs): its body, the shadow it casts ahead
// of itself, its glow and burst, and the fragments it breaks into.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/CollisionCatcher.h"

class MeteorRefs : public engine::Component {
  ENGINE_COMPONENT(MeteorRefs)
 public:
  engine::Ref<engine::Collider> Collider;  // on the meteor layer; enabled while it falls
  engine::Ref<CollisionCatcher> collisionCatcher;
  engine::Ref<engine::MeshRenderer> MeshRenderer;  // hidden at impact
  engine::Ref<engine::SpriteRenderer> Shadow;      // darkens and widens as the meteor comes down
  engine::Ref<engine::ParticleSystem> AirGlowEffect;
  engine::Ref<engine::ParticleSystem> MeteorFallEffect;     // the impact burst
  std::vector<engine::Ref<engine::Rigidbody>> MeteorParts;  // fragments, under one parent inactive until impact
};
