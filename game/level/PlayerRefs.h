#pragma once
// The root of the player object: walk state along the path, the bow container and the weather
// effects carried with the player.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class SpriteRenderer;
}

class PlayerRefs : public engine::Component {
  ENGINE_COMPONENT(PlayerRefs)
 public:
  int playerStage = 0;               // stop positions reached in this level
  bool isMove = false;               // walking along the path
  bool isActiveRotate = true;        // turning toward enemies allowed (the tutorial holds it)
  float TraweledWayDistance = 0.0f;  // metres walked along the path in this level
  engine::Ref<engine::Transform> BowContainer;
  std::vector<engine::Ref<engine::SceneObject>> Weathers;
  std::vector<engine::Ref<engine::SceneObject>> WeathersAltrnative;
  engine::Ref<engine::SpriteRenderer> SkyHider;
};
