#pragma once
// Put on the root of a multi-part body: every collider at or below it ignores every other
// collider at or below it (a ragdoll's limbs never touch its own chest, so a limb jammed
// against the body can neither jitter nor keep it awake). Bodies of two different groups
// collide normally. Read when a body enters the physics world.
#include "engine/core/Component.h"

namespace engine {

class CollisionGroup : public Component {
  ENGINE_COMPONENT(CollisionGroup)
};

}  // namespace engine
