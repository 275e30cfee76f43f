#pragma once
// One placed object of a level: the asset key of its template and its pose relative to its
// parent (the scenery group or a camp).
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "game/level/CustomPosition.h"
#include "game/level/CustomRotation.h"
#include "game/level/CustomScale.h"

struct LevelEnvPrefab {
  std::string Name;
  CustomPosition LocalPosition;
  CustomRotation LocalRotation;
  CustomScale LocalScale;

  LevelEnvPrefab() = default;
  LevelEnvPrefab(std::string name, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
      : Name(std::move(name)), LocalPosition(position), LocalRotation(rotation), LocalScale(scale) {}
};

inline void ReadJson(engine::JsonReader& r, LevelEnvPrefab& p) {
  r.Field("Name", p.Name);
  r.Field("LocalPosition", p.LocalPosition);
  r.Field("LocalRotation", p.LocalRotation);
  r.Field("LocalScale", p.LocalScale);
}

inline nlohmann::json ToJson(const LevelEnvPrefab& p) {
  return {{"Name", p.Name},
          {"LocalPosition", ToJson(p.LocalPosition)},
          {"LocalRotation", ToJson(p.LocalRotation)},
          {"LocalScale", ToJson(p.LocalScale)}};
}
