#pragma once
// The root of every enemy: health, element, body, effects and walk state.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/enemy/EnumEnemyType.h"
#include "game/weapon/EnumArrowType.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine
class CollisionCatcher;
class Ragdoll;
class FreezeEffectRefs;

class EnemyRefs : public engine::Component {
  ENGINE_COMPONENT(EnemyRefs)
 public:
  int healthPoints = 4;
  EnumEnemyType type = EnumEnemyType::Default;
  bool isAlternativeEnemy = false;
  engine::Ref<engine::Animator> animator;  // bool "isWalk", trigger "Attack"
  engine::Ref<CollisionCatcher> collisionCatcher;
  engine::Ref<Ragdoll> ragdoll;
  engine::Ref<engine::MeshRenderer> skin;
  engine::Ref<FreezeEffectRefs> freezeEffect;
  engine::Ref<engine::SceneObject> burnEffect;
  engine::Ref<engine::SceneObject> shockEffecct;
  float wakeUpTimer = 0.0f;  // seconds left before a knocked-down enemy may get up
  engine::RoutineHandle wakeUpCoroutine;
  engine::RoutineHandle burnCoroutine;
  engine::RoutineHandle holyCoroutine;
  bool isMove = false;
  bool isFreeze = false;
  bool isOnTornado = false;

  bool isAlive() const { return healthPoints > 0; }
  // The arrow kind that kills this element at once, and the one it shrugs off.
  EnumArrowType FastKillArrow() const {
    switch (type) {
      case EnumEnemyType::Fire:
        return EnumArrowType::Ice;
      case EnumEnemyType::Ice:
        return EnumArrowType::Fire;
      case EnumEnemyType::Electro:
        return EnumArrowType::Ice;
      default:
        return EnumArrowType::None;
    }
  }
  EnumArrowType ImmunityArrow() const {
    switch (type) {
      case EnumEnemyType::Fire:
        return EnumArrowType::Fire;
      case EnumEnemyType::Ice:
        return EnumArrowType::Ice;
      case EnumEnemyType::Electro:
        return EnumArrowType::Electro;
      default:
        return EnumArrowType::None;
    }
  }
};
