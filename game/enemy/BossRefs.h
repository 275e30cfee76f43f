#pragma once
// The root of the boss of a boss level: health and its bar, body, effects and walk state.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Animator;
class MeshRenderer;
class Material;
class UIImage;
}  // namespace engine
class CollisionCatcher;
class Ragdoll;
class RagdollPartRefs;
class FreezeEffectRefs;

class BossRefs : public engine::Component {
  ENGINE_COMPONENT(BossRefs)
 public:
  int maxHP = 4;
  int heathPoints = 4;
  engine::Ref<engine::Component> HPbar;  // the health bar image (world-space); fill = heathPoints / maxHP
  engine::Ref<engine::Animator> animator;
  engine::Ref<CollisionCatcher> collisionCatcher;
  engine::Ref<Ragdoll> ragdoll;
  std::vector<engine::Ref<RagdollPartRefs>> hitParts;
  std::vector<engine::Ref<engine::MeshRenderer>> skins;
  std::string ice_material;  // material key; has the float property "ice_level"
  engine::Ref<FreezeEffectRefs> freezeEffect;
  std::vector<engine::Ref<engine::SceneObject>> burnEffects;
  std::vector<engine::Ref<engine::SceneObject>> shockEffects;
  bool isMove = false;
  bool isFreeze = false;
  bool isShock = false;

  bool isAlive() const { return heathPoints > 0; }
};
