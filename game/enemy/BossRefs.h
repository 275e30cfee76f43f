#pragma once
// The root of the boss of a boss level: health and its bar, body, effects and walk state.
// Entry i of skins, burnEffects and shockEffects belong together (the three have one length).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine
class CollisionCatcher;
class Ragdoll;
class RagdollPartRefs;
class FreezeEffectRefs;
class BossHealthBar;

class BossRefs : public engine::Component {
  ENGINE_COMPONENT(BossRefs)
 public:
  int maxHP = 4;
  int heathPoints = 4;
  engine::Ref<BossHealthBar> HPbar;  // fill = heathPoints / maxHP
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
  // The health the last damage pop-up was counted from (the bar's own value before a change).
  int shownHP = -1;  // -1: not shown yet, counts from maxHP

  bool isAlive() const { return heathPoints > 0; }

  // Authoring: hitParts := every body part on an active object at or below the ragdoll's
  // object, in hierarchy order.
  void InitHitParts();
};
