#pragma once
// Builds a humanoid ragdoll body of twelve primitive parts under a root (a template tree or a
// live object), in the animated configuration: kinematic parts without gravity, solid
// colliders on the ragdoll layer, joints between them (cone-twist at hips, waist, neck and
// shoulders; hinges at knees and elbows), a Humanoid animator and a Ragdoll with Parts filled.
//
// Part order (hierarchy pre-order, fixed; index 6 is always the chest):
//   0 Hips, 1 LeftUpLeg, 2 LeftLeg, 3 RightUpLeg, 4 RightLeg, 5 Spine, 6 Chest, 7 Head,
//   8 LeftArm, 9 LeftForeArm, 10 RightArm, 11 RightForeArm
// Types: legs and hips Foot, spine and chest Chest, head Head, arms Arm.
// The root gets a CollisionGroup unless it or an ancestor has one: a body's own parts never
// collide with each other, so a limb folded against the chest neither jitters nor keeps the body
// awake; bodies collide with the ground and with other bodies. The body stands on the root's
// origin, facing +Z.
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/physics/Layers.h"

class Ragdoll;

namespace content {

struct HumanoidBodyOptions {
  float height = 1.8f;  // metres, feet to crown; all sizes scale with it
  float mass = 130.0f;  // kg, shared between the parts (heavy enough that a 4000 N death throw stays believable)
  int layer = engine::Layers::Ragdoll;
  // A capsule on the root as the ragdoll's MainCollider (solid while animated) with a dynamic
  // MainRigibody. Off by default: enemies detect the player with their own trigger.
  bool mainBody = false;
};

constexpr int kHumanoidPartCount = 12;
std::string_view HumanoidPartName(int index);

Ragdoll* BuildHumanoidBody(engine::SceneObject& root, const HumanoidBodyOptions& options = {});

}  // namespace content
