#include "engine/core/JsonReader.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

void JsonReader::Error(const std::string& fieldPath, const std::string& problem) {
  ++*errors_;
  if (fieldPath.empty())
    Log::Error("JSON: " + file_ + ": " + problem);
  else
    Log::Error("JSON: " + file_ + ": field '" + fieldPath + "' " + problem);
}

const char* JsonReader::TypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::boolean:
      return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a number";
    default:
      return "an unsupported value";
  }
}

std::optional<nlohmann::json> JsonReader::ParseText(const std::string& text, const std::string& name,
                                                    std::string* errorOut) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // Turn the byte offset into a line and column for people.
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    if (auto pos = what.find("parse error"); pos != std::string::npos) what = what.substr(pos);
    std::string msg =
        name + ": invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) + " (" + what + ")";
    if (errorOut) *errorOut = msg;
    Log::Error("JSON: " + msg);
    return std::nullopt;
  }
}

std::optional<nlohmann::json> JsonReader::ParseFile(const std::string& path, std::string* errorOut) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string msg = path + ": cannot be opened";
    if (errorOut) *errorOut = msg;
    Log::Error("JSON: " + msg);
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ParseText(ss.str(), path, errorOut);
}

}  // namespace engine
