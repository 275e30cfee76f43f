#pragma once
// On every stop position of a level: the trigger the player walks into and the catcher that
// turns its enter event into a channel.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/CollisionCatcher.h"

namespace engine {
class Collider;
}

class StopPositionRefs : public engine::Component {
  ENGINE_COMPONENT(StopPositionRefs)
 public:
  engine::Ref<engine::Collider> stopCollider;
  engine::Ref<CollisionCatcher> collisionCatcher;
};
