#pragma once
// A rotation as a quaternion of four named floats (x, y, z, w), the way the level files store it.
// An absent rotation is the identity. GetRotation normalises, and reads a zero quaternion (a hand
// edit gone wrong) as the identity rather than collapsing the object.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "game/level/LevelJsonNumbers.h"

struct CustomRotation {
  float LocalRotationX = 0.0f;
  float LocalRotationY = 0.0f;
  float LocalRotationZ = 0.0f;
  float LocalRotationW = 1.0f;

  CustomRotation() = default;
  explicit CustomRotation(const glm::quat& q)
      : LocalRotationX(q.x), LocalRotationY(q.y), LocalRotationZ(q.z), LocalRotationW(q.w) {}

  glm::quat GetRotation() const { return Normalised(LocalRotationX, LocalRotationY, LocalRotationZ, LocalRotationW); }

  static glm::quat Normalised(float x, float y, float z, float w) {
    const glm::quat q(w, x, y, z);
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
};

inline void ReadJson(engine::JsonReader& r, CustomRotation& q) {
  r.Field("LocalRotationX", q.LocalRotationX);
  r.Field("LocalRotationY", q.LocalRotationY);
  r.Field("LocalRotationZ", q.LocalRotationZ);
  r.Field("LocalRotationW", q.LocalRotationW);
}

inline nlohmann::json ToJson(const CustomRotation& q) {
  using level_json::Rounded;
  return {{"LocalRotationX", Rounded(q.LocalRotationX)},
          {"LocalRotationY", Rounded(q.LocalRotationY)},
          {"LocalRotationZ", Rounded(q.LocalRotationZ)},
          {"LocalRotationW", Rounded(q.LocalRotationW)}};
}
