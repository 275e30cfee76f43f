#pragma once
// The root of every bow template: shop data, where the loaded arrow sits, and the bow's animator.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/core/EnumBowType.h"

namespace engine {
class Animator;
}

class BowRefs : public engine::Component {
  ENGINE_COMPONENT(BowRefs)
 public:
  std::string Name;           // display name in the shop
  std::string AnaliticsName;  // reported when the bow is bought
  uint32_t Icon = 0;          // shop picture (ImageRegistry id)
  EnumBowType Type = EnumBowType::Default;
  engine::Ref<engine::Transform> arrowsSpawnTransform;  // the loaded arrow becomes its child
  engine::Ref<engine::Animator> animator;               // triggers "Shoot", "Reload"; bool "Move"
  engine::Ref<engine::SceneObject> PreviewArrow;
  engine::Ref<engine::SceneObject> ArmsObject;
  bool isRewarded = false;  // paid with watched rewarded ads instead of money
  int Cost = 0;
};
