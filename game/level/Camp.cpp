/*
 * Builds a camp and converts it from and to level JSON. The constructor fills the nested and the
 * flat pose from the same values, reading takes the flat pose and the prefabs, and writing puts
 * out both forms. CountFlatCampKeys works on the raw JSON instead, where an absent key can still
 * be told from a default value.
 */
#include "game/level/Camp.h"

namespace {

// These must match the key names used in ReadJson and ToJson, or the count no longer describes
// what is read.
const char* const kFlatKeys[] = {"LocalPositionX", "LocalPositionY", "LocalPositionZ", "LocalRotationX",
                                 "LocalRotationY", "LocalRotationZ", "LocalRotationW"};

}  // namespace

Camp::Camp(const glm::vec3& position, const glm::quat& rotation)
    : LocalPosition(position),
      LocalRotation(rotation),
      LocalPositionX(position.x),
      LocalPositionY(position.y),
      LocalPositionZ(position.z),
      LocalRotationX(rotation.x),
      LocalRotationY(rotation.y),
      LocalRotationZ(rotation.z),
      LocalRotationW(rotation.w) {}

// Appends at the end, so prefabs keep the order in which they were added; equal names are not
// merged.
void Camp::AddPrefab(const std::string& name, const glm::vec3& position, const glm::quat& rotation,
                     const glm::vec3& scale) {
  Prefabs.emplace_back(name, position, rotation, scale);
}

void ReadJson(engine::JsonReader& r, Camp& c) {
  // The nested LocalPosition / LocalRotation are the editor's copy and are not read.
  r.Field("LocalPositionX", c.LocalPositionX);
  r.Field("LocalPositionY", c.LocalPositionY);
  r.Field("LocalPositionZ", c.LocalPositionZ);
  r.Field("LocalRotationX", c.LocalRotationX);
  r.Field("LocalRotationY", c.LocalRotationY);
  r.Field("LocalRotationZ", c.LocalRotationZ);
  r.Field("LocalRotationW", c.LocalRotationW);
  r.Field("Prefabs", c.Prefabs);
}

int CountFlatCampKeys(const nlohmann::json& campObject) {
  if (!campObject.is_object()) return 0;
  int n = 0;
  // Only presence counts, not the value: a camp lacking just LocalRotationW gives 6, and one with
  // a null there gives 7.
  for (const char* key : kFlatKeys) n += campObject.contains(key) ? 1 : 0;
  return n;
}

nlohmann::json ToJson(const Camp& c) {
  using level_json::Rounded;
  // Starts as an explicit array so that a camp without prefabs is written as [] and not as null.
  nlohmann::json prefabs = nlohmann::json::array();
  for (const LevelEnvPrefab& p : c.Prefabs) prefabs.push_back(ToJson(p));
  return {{"LocalPosition", ToJson(c.LocalPosition)},    {"LocalRotation", ToJson(c.LocalRotation)},
          {"LocalPositionX", Rounded(c.LocalPositionX)}, {"LocalPositionY", Rounded(c.LocalPositionY)},
          {"LocalPositionZ", Rounded(c.LocalPositionZ)}, {"LocalRotationX", Rounded(c.LocalRotationX)},
          {"LocalRotationY", Rounded(c.LocalRotationY)}, {"LocalRotationZ", Rounded(c.LocalRotationZ)},
          {"LocalRotationW", Rounded(c.LocalRotationW)}, {"Prefabs", prefabs}};
}
