#pragma once
// The root of the hell portal template (EnvSettings.HellPortalPrefab): the hand that rises from
// below the ground, the point of its grip and the glowing opening.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

class HellPortalRefs : public engine::Component {
  ENGINE_COMPONENT(HellPortalRefs)
 public:
  engine::Ref<engine::Animator> HandAnimator;          // trigger "Catch"
  engine::Ref<engine::Transform> HandTransform;        // starts below the ground
  engine::Ref<engine::Transform> EnemyCatchTransform;  // where the enemy's chest is held
  engine::Ref<engine::ParticleSystem> PortalEffect;    // shrunk to nothing at the end
};
