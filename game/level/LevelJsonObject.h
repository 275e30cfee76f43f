#pragma once
// The whole description of one level, as stored in <collection folder>/<level key>.json.
//
// Keys absent from a file keep the defaults below: empty lists, identity PathRotation, zero
// EnvParentLocalPosition and an empty FinishCamp. A key of the wrong type keeps its default and
// logs the file and the field.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "game/level/Camp.h"
#include "game/level/CustomPosition.h"
#include "game/level/CustomRotation.h"
#include "game/level/LevelEnvPrefab.h"
#include "game/level/PathPoint.h"

struct LevelJsonObject {
  int LevelIndex = 0;
  bool IsBoss = false;
  std::vector<PathPoint> PathPoints;
  CustomRotation PathRotation;
  CustomPosition EnvParentLocalPosition;
  std::vector<LevelEnvPrefab> EnvPrefabs;
  std::vector<Camp> EnemiesCamps;
  Camp FinishCamp;

  // Parses a level text. nullopt when the text is not JSON or not an object; the error line
  // "LEVEL: <file>: <problem>" is logged and, when given, the problem is copied to *error.
  // Fields of the wrong type are logged and counted in *fieldErrors; the level still reads.
  static std::optional<LevelJsonObject> FromText(const std::string& text, const std::string& file,
                                                 std::string* error = nullptr, int* fieldErrors = nullptr);
  static std::optional<LevelJsonObject> FromJson(const nlohmann::json& json, const std::string& file,
                                                 std::string* error = nullptr, int* fieldErrors = nullptr);

  nlohmann::json ToJson() const;
  std::string ToText() const { return ToJson().dump(1, '\t'); }
};

void ReadJson(engine::JsonReader& r, LevelJsonObject& level);
