#pragma once
// Switches a body between its animated configuration (animator on, parts kinematic without
// gravity, solid colliders) and its physical one (animator off, parts dynamic with gravity).
// The main collider and main rigid body are optional; every operation skips them when absent.
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemy/RagdollPartRefs.h"

class Ragdoll : public engine::Component {
  ENGINE_COMPONENT(Ragdoll)
 public:
  Ragdoll() = default;
  // The copy keeps the stored fields; the force properties start at their defaults.
  Ragdoll(const Ragdoll& other);

  engine::Ref<engine::Collider> MainCollider;
  engine::Ref<engine::Rigidbody> MainRigibody;
  engine::Ref<engine::Animator> Animator;
  std::vector<engine::Ref<RagdollPartRefs>> Parts;

  // Not stored with the template.
  engine::ForceMode ForceMode = engine::ForceMode::Force;
  float ForcePower = 0.0f;
  glm::vec3 ForceDirection{0.0f};
  bool IsTriggered = false;

  void InitParts();
  void InitRagdoll();
  void ActivateRagdoll();
  void DeActivateRagdoll();
  void AddForce();
  void ActivateRagdollRigidbodies();
  void DeActivateRagdollRigidbodies();
  void ActivateRagdollColliders();
  void DeactivateRagdollColliders();

  // A body nothing can reach yet (an enemy of a camp the player has not come to) rests: its
  // parts, its main body and the rigid body that carries it (the enemy's main trigger) are left
  // out of the physics world's per-step work and its animator stands still, though arrows and
  // the environment still find its parts. It wakes when its camp comes to life, when any
  // operation above switches it, and when anything pushes one of its rigid bodies.
  void Rest();
  void Wake();
  bool isResting() const { return resting_; }

  // A dead body's ragdoll is solved with fewer passes than the world's while its island holds
  // only dead bodies, and its parts count as still at slightly higher speeds (Ragdoll.cpp); any
  // switch back to animated undoes it.
  void SetDead(bool dead);
  bool isDead() const { return dead_; }

  // Once physical, a body that has come to lie still (a dead one on the ground) rests by itself
  // until anything touches it: its parts rest as Bullet puts them to sleep, and waking any of
  // them (a push, a mode switch, Bullet waking one by a contact) wakes them all.

 private:
  void FillParts();
  void PushPart(RagdollPartRefs& part);
  void SetResting(bool resting);
  void RestPartsWhenStill();

  bool resting_ = false;
  bool partsTied_ = false;
  bool dead_ = false;
};
