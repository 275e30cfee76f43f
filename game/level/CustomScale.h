#pragma once
// A scale as three named floats, the way the level files store it. An absent scale reads as 1.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "game/level/LevelJsonNumbers.h"

struct CustomScale {
  float LocalScaleX = 1.0f;
  float LocalScaleY = 1.0f;
  float LocalScaleZ = 1.0f;

  CustomScale() = default;
  explicit CustomScale(const glm::vec3& v) : LocalScaleX(v.x), LocalScaleY(v.y), LocalScaleZ(v.z) {}

  glm::vec3 GetScale() const { return {LocalScaleX, LocalScaleY, LocalScaleZ}; }
};

inline void ReadJson(engine::JsonReader& r, CustomScale& s) {
  r.Field("LocalScaleX", s.LocalScaleX);
  r.Field("LocalScaleY", s.LocalScaleY);
  r.Field("LocalScaleZ", s.LocalScaleZ);
}

inline nlohmann::json ToJson(const CustomScale& s) {
  using level_json::Rounded;
  return {{"LocalScaleX", Rounded(s.LocalScaleX)},
          {"LocalScaleY", Rounded(s.LocalScaleY)},
          {"LocalScaleZ", Rounded(s.LocalScaleZ)}};
}
