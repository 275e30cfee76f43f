#pragma once
// The clips of each animator controller: a clip names its length, whether it loops, and the
// pose of each bone at a phase in [0, 1). Poses are small rotations (Euler degrees, Z X Y
// order) and position offsets from the rest pose.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"

namespace engine {

struct BonePose {
  glm::vec3 euler{0.0f};   // degrees
  glm::vec3 offset{0.0f};  // local units
};

struct AnimClips {
  static constexpr int kMaxBones = 16;  // bones of any controller
  // Bones a controller drives, in a fixed order.
  static const std::vector<std::string_view>& BoneNames(AnimController c);
  // Length in seconds (0 for an unknown state) and whether it loops.
  static float Length(AnimController c, std::string_view state);
  static bool Loops(AnimController c, std::string_view state);
  // Pose of bone index `bone` (into BoneNames) in `state` at phase t in [0, 1).
  static BonePose Sample(AnimController c, std::string_view state, int bone, float t);
  // Poses of all the controller's bones at once (the curves they share computed once), the
  // same as Sample for each.
  static void SampleAll(AnimController c, std::string_view state, float t, BonePose out[kMaxBones]);
  // Transform::Euler(degrees), bit for bit, made cheaper for a turn about one axis only (most
  // bones of a clip turn so).
  static glm::quat Turn(const glm::vec3& degrees);
};

}  // namespace engine
