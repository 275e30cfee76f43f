/*
 * Converts a level between JSON and its record. FromText parses the text and passes it to
 * FromJson, which accepts only an object and lets ReadJson fill a default-made record; ToJson
 * writes the same eight keys back. A key added to one side must be added to the other, or its
 * value is lost when a level is saved and read again.
 */
#include "game/level/LevelJsonObject.h"

#include "engine/core/Log.h"

void ReadJson(engine::JsonReader& r, LevelJsonObject& level) {
  r.Field("LevelIndex", level.LevelIndex);
  r.Field("IsBoss", level.IsBoss);
  r.Field("PathPoints", level.PathPoints);
  r.Field("PathRotation", level.PathRotation);
  r.Field("EnvParentLocalPosition", level.EnvParentLocalPosition);
  r.Field("EnvPrefabs", level.EnvPrefabs);
  r.Field("EnemiesCamps", level.EnemiesCamps);
  r.Field("FinishCamp", level.FinishCamp);
}

std::optional<LevelJsonObject> LevelJsonObject::FromJson(const nlohmann::json& json, const std::string& file,
                                                         std::string* error, int* fieldErrors) {
  if (!json.is_object()) {
    const std::string problem =
        std::string("a level must be a JSON object, found ") + engine::JsonReader::TypeName(json);
    engine::Log::Error("LEVEL: " + file + ": " + problem);
    // The copy leaves out the file name, so a caller can put its own prefix before it, as
    // BuildRoutine does.
    if (error) *error = problem;
    return std::nullopt;
  }
  LevelJsonObject level;
  engine::JsonReader r(json, file);
  ReadJson(r, level);
  // Written only once an object has been read; on nullopt the caller's counter keeps its old
  // value.
  if (fieldErrors) *fieldErrors = r.errors();
  return level;
}

std::optional<LevelJsonObject> LevelJsonObject::FromText(const std::string& text, const std::string& file,
                                                         std::string* error, int* fieldErrors) {
  std::string parseError;
  auto json = engine::JsonReader::ParseText(text, file, &parseError);
  if (!json) {
    // ParseText has logged the position; the copy names the level for the caller.
    if (error) *error = parseError.empty() ? "not valid JSON" : parseError;
    return std::nullopt;
  }
  return FromJson(*json, file, error, fieldErrors);
}

nlohmann::json LevelJsonObject::ToJson() const {
  // Made as an array explicitly, since a default json value is null and an empty list would be
  // written as null instead of [].
  nlohmann::json path = nlohmann::json::array();
  // The :: picks the free functions; inside this class a plain ToJson would find the member, which
  // takes no argument.
  for (const PathPoint& p : PathPoints) path.push_back(::ToJson(p));
  nlohmann::json env = nlohmann::json::array();
  for (const LevelEnvPrefab& p : EnvPrefabs) env.push_back(::ToJson(p));
  nlohmann::json camps = nlohmann::json::array();
  for (const Camp& c : EnemiesCamps) camps.push_back(::ToJson(c));
  nlohmann::json out = nlohmann::json::object();
  out["LevelIndex"] = LevelIndex;
  out["IsBoss"] = IsBoss;
  out["PathPoints"] = path;
  out["PathRotation"] = ::ToJson(PathRotation);
  out["EnvParentLocalPosition"] = ::ToJson(EnvParentLocalPosition);
  out["EnvPrefabs"] = env;
  out["EnemiesCamps"] = camps;
  out["FinishCamp"] = ::ToJson(FinishCamp);
  return out;
}
