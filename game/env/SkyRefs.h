#pragma once
// The root of the sky object loaded by key "Sky" for each level and hung under the player: its
// trigger, the effects of arrows that reach it, the barrage, the bolt and the mask that hides the
// sky while day turns to night and back.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"

class SkyRefs : public engine::Component {
  ENGINE_COMPONENT(SkyRefs)
 public:
  engine::Ref<engine::Collider> SkyCollider;  // trigger on the sky layer
  engine::Ref<CollisionCatcher> collisionCatcher;
  std::vector<engine::Ref<engine::ParticleSystem>> DefaultArrowHitEffects;  // one drawn per default arrow
  engine::Ref<engine::ParticleSystem> ArrowBarrage;                         // arrows raining on the stage
  engine::Ref<engine::LightningBolt> Lightning;
  engine::Ref<engine::ParticleSystem> ElectroArrowHitEffect;
  engine::Ref<engine::ParticleSystem> MagicNightArrowHitEffect;
  engine::Ref<engine::ParticleSystem> MagicDayArrowHitEffect;
  engine::Ref<engine::SceneObject> SkyBoxHiderMask;  // swells from the arrow to cover the sky swap
};
