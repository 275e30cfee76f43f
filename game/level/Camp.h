#pragma once
// A group of objects at one place: an enemy stage or the finish.
//
// The pose is stored twice: as the nested LocalPosition / LocalRotation (written for the editor)
// and as the flat keys LocalPositionX .. LocalRotationW. Reading a file takes only the flat keys
// and Prefabs; GetPosition / GetRotation return the flat values and the builder uses nothing else.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "game/level/CustomPosition.h"
#include "game/level/CustomRotation.h"
#include "game/level/LevelEnvPrefab.h"

struct Camp {
  CustomPosition LocalPosition;
  CustomRotation LocalRotation;
  float LocalPositionX = 0.0f;
  float LocalPositionY = 0.0f;
  float LocalPositionZ = 0.0f;
  float LocalRotationX = 0.0f;
  float LocalRotationY = 0.0f;
  float LocalRotationZ = 0.0f;
  float LocalRotationW = 1.0f;
  std::vector<LevelEnvPrefab> Prefabs;

  Camp() = default;
  // Sets both forms of the pose; starts with no prefabs.
  Camp(const glm::vec3& position, const glm::quat& rotation);

  glm::vec3 GetPosition() const { return {LocalPositionX, LocalPositionY, LocalPositionZ}; }
  glm::quat GetRotation() const {
    return CustomRotation::Normalised(LocalRotationX, LocalRotationY, LocalRotationZ, LocalRotationW);
  }

  void AddPrefab(const std::string& name, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
};

// Reads the flat pose keys and Prefabs only.
void ReadJson(engine::JsonReader& r, Camp& c);
// How many of the seven flat pose keys a camp object carries (tools flag camps that lack some).
int CountFlatCampKeys(const nlohmann::json& campObject);
nlohmann::json ToJson(const Camp& c);
