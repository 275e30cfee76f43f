/*
 * Carries a position between a glm::vec3 and a JSON object: ReadJson and GetPosition lead from
 * file to vector, the vec3 constructor and ToJson lead back.
 */
#pragma once
// A position as three named floats, the way the level files store it (metres, parent space).
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "game/level/LevelJsonNumbers.h"

struct CustomPosition {
  float LocalPositionX = 0.0f;
  float LocalPositionY = 0.0f;
  float LocalPositionZ = 0.0f;

  CustomPosition() = default;
  explicit CustomPosition(const glm::vec3& v) : LocalPositionX(v.x), LocalPositionY(v.y), LocalPositionZ(v.z) {}

  glm::vec3 GetPosition() const { return {LocalPositionX, LocalPositionY, LocalPositionZ}; }
};

inline void ReadJson(engine::JsonReader& r, CustomPosition& p) {
  r.Field("LocalPositionX", p.LocalPositionX);
  r.Field("LocalPositionY", p.LocalPositionY);
  r.Field("LocalPositionZ", p.LocalPositionZ);
}

// The keys must match those in ReadJson, or a written position would not read back. Rounded is
// applied to the output only; the fields keep their values.
inline nlohmann::json ToJson(const CustomPosition& p) {
  using level_json::Rounded;
  return {{"LocalPositionX", Rounded(p.LocalPositionX)},
          {"LocalPositionY", Rounded(p.LocalPositionY)},
          {"LocalPositionZ", Rounded(p.LocalPositionZ)}};
}
