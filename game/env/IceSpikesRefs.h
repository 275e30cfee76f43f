#pragma once
// The root of the ice spikes template (EnvSettings.IceSpikesPrefab).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"

class IceSpikesRefs : public engine::Component {
  ENGINE_COMPONENT(IceSpikesRefs)
 public:
  engine::Ref<engine::Collider> Collider;  // trigger; enabled for two physics steps only
  engine::Ref<CollisionCatcher> collisionCatcher;
  engine::Ref<engine::ParticleSystem> SpikesEffect;  // plays by itself when the spikes appear
};
