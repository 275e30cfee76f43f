/*
 * Reports JSON problems to the log and, for fields, in an error count. ParseFile reads the text
 * and hands it to ParseText, which parses it through JsonInput and words the failure, so a failed
 * file is logged once, by the step that met the problem.
 */
#include "engine/core/JsonReader.h"

#include "engine/core/Log.h"

namespace engine {

void JsonReader::Error(const std::string& fieldPath, const std::string& problem) {
  // Child readers hold the same counter, so an error deep in a nested record also makes the top
  // reader's ok() false.
  ++*errors_;
  if (fieldPath.empty())
    Log::Error("JSON: " + file_ + ": " + problem);
  else
    Log::Error("JSON: " + file_ + ": field '" + fieldPath + "' " + problem);
}

const char* JsonReader::TypeName(const nlohmann::json& j) {
  return JsonInput::TypeName(j);
}

std::optional<nlohmann::json> JsonReader::ParseText(const std::string& text, const std::string& name,
                                                    std::string* errorOut) {
  JsonError e;
  auto json = JsonInput::Parse(text, name, nullptr, {}, &e);
  if (json) return json;
  std::string where = e.line > 0 ? " at line " + std::to_string(e.line) + ", column " + std::to_string(e.column) : "";
  if (!e.field.empty()) where += (where.empty() ? " in" : ",") + std::string(" field '") + e.field + "'";
  const std::string msg = name + ": invalid JSON" + where + " (" + e.message + ")";
  if (errorOut) *errorOut = msg;
  Log::Error("JSON: " + msg);
  return std::nullopt;
}

std::optional<nlohmann::json> JsonReader::ParseFile(const std::string& path, std::string* errorOut) {
  std::string error;
  auto text = JsonInput::ReadFile(path, &error, JsonLimits{}.maxBytes);
  if (!text) {
    if (errorOut) *errorOut = error;
    Log::Error("JSON: " + error);
    return std::nullopt;
  }
  return ParseText(*text, path, errorOut);
}

}  // namespace engine
