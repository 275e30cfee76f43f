#pragma once
// The root of the dragon template (EnvSettings.DragonPrefab).
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

class DragonRefs : public engine::Component {
  ENGINE_COMPONENT(DragonRefs)
 public:
  engine::Ref<engine::Transform> CatchLeg;  // the claw that holds the prey
  engine::Ref<engine::Animator> Animator;   // trigger "Catch"
  engine::Ref<engine::MeshRenderer> MeshRenderer;
  std::vector<engine::MaterialPtr> DragonColors;  // one drawn for each dragon
};
