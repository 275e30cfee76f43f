#pragma once
// The root of every arrow template: kind, hit collider, models, effects and the skill flag.
// Setting isFirstSkillActive on a template makes every later instance carry it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/weapon/EnumArrowSkills.h"
#include "game/weapon/EnumArrowType.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine
class CollisionCatcher;

class ArrowRefs : public engine::Component {
  ENGINE_COMPONENT(ArrowRefs)
 public:
  std::string ArrowName;
  uint32_t RoundIcon = 0;  // ImageRegistry ids
  uint32_t SqrIcon = 0;
  EnumArrowType Type = EnumArrowType::Default;  // read at every contact
  engine::Ref<CollisionCatcher> collisionCatcher;
  engine::Ref<engine::Collider> colisionCollider;  // disabled on the bow, enabled at release
  engine::Ref<engine::SceneObject> skinDefault;
  engine::Ref<engine::SceneObject> skinReward_1;  // on RoyalGuard bows
  engine::Ref<engine::SceneObject> skinReward_2;  // on Composite bows
  std::vector<engine::Ref<engine::ParticleSystem>> collisionEffect;
  engine::Ref<engine::ParticleSystem> headEffect;  // also marks the arrow's tip
  EnumArrowSkills FirstSkillType = EnumArrowSkills::None;
  bool isFirstSkillActive = false;
};
