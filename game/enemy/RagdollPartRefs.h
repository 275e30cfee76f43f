#pragma once
// Marks one physical part of a ragdoll body and holds its collision catcher, rigid body and
// collider (all on the part's own object).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CollisionCatcher.h"
#include "game/enemy/RagdollPartType.h"

class RagdollPartRefs : public engine::Component {
  ENGINE_COMPONENT(RagdollPartRefs)
 public:
  RagdollPartType PartType = RagdollPartType::None;
  engine::Ref<::CollisionCatcher> CollisionCatcher;
  engine::Ref<engine::Rigidbody> Rigidbody;
  engine::Ref<engine::Collider> Collider;

  // Takes the three pieces from the part's own object; warns when one is missing.
  void InitPart();
};
