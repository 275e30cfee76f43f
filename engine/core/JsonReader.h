#pragma once
// Fills typed records from JSON, field by field. A missing key keeps the field's default; a key
// of the wrong type, or a number the field cannot hold (1e10 for an int, 1e300 for a float, 2.5
// for an integer), keeps the default too and logs an error naming the file and the field.
//
//   void ReadJson(engine::JsonReader& r, EnemySettings& s) {
//     r.Field("enemyAttackDistance", s.enemyAttackDistance);
//     r.Field("prefabs", s.prefabs);            // vector of records with their own ReadJson
//   }
//
// Supported field types: bool, integers, floats, std::string, enums (as integers), glm::vec2/3/4
// (objects {x,y,z,w} or arrays), glm::quat ({x,y,z,w} or [x,y,z,w]), std::vector of any of these,
// and records that have a ReadJson(JsonReader&, T&) found by argument-dependent lookup.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"

namespace engine {

class JsonReader {
 public:
  JsonReader(const nlohmann::json& json, std::string file, std::string path = "")
      : json_(&json), file_(std::move(file)), path_(std::move(path)), errors_(std::make_shared<int>(0)) {}

  const nlohmann::json& json() const { return *json_; }
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  bool ok() const { return *errors_ == 0; }
  int errors() const { return *errors_; }
  bool Has(const char* key) const { return json_->is_object() && json_->contains(key); }

  // Returns true when the key was present and read.
  template <class T>
  bool Field(const char* key, T& out) {
    if (!json_->is_object()) return false;
    auto it = json_->find(key);
    if (it == json_->end()) return false;
    return Read(*it, out, Join(key));
  }

  // Logs "<prefix>: <file>: field '<path>' <problem>" as an error and counts it.
  void Error(const std::string& fieldPath, const std::string& problem);

  // Parses a whole file through JsonInput (its limits, no exception); on failure logs the file,
  // the position and the field of the error.
  static std::optional<nlohmann::json> ParseFile(const std::string& path, std::string* errorOut = nullptr);
  static std::optional<nlohmann::json> ParseText(const std::string& text, const std::string& nameForErrors,
                                                 std::string* errorOut = nullptr);

  // Read a whole record from a JSON value (the top level of a settings file).
  template <class T>
  static bool ReadRecord(const nlohmann::json& json, const std::string& file, T& out) {
    JsonReader r(json, file);
    if (!json.is_object()) {
      r.Error("", "must be a JSON object");
      return false;
    }
    ReadJson(r, out);
    return r.ok();
  }

  static const char* TypeName(const nlohmann::json& j);

 private:
  JsonReader(const nlohmann::json& json, std::string file, std::string path, std::shared_ptr<int> errors)
      : json_(&json), file_(std::move(file)), path_(std::move(path)), errors_(std::move(errors)) {}

  std::string Join(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

  bool Wrong(const nlohmann::json& j, const std::string& path, const char* expected) {
    Error(path, std::string("should be ") + expected + ", found " + TypeName(j) + " (" + JsonInput::Preview(j) +
                    "); keeping the default");
    return false;
  }
  bool OutOfRange(const nlohmann::json& j, const std::string& path, const char* expected, long long lo,
                  unsigned long long hi) {
    Error(path, std::string("should be ") + expected + " from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ", found " + JsonInput::Preview(j) + "; keeping the default");
    return false;
  }

  bool Read(const nlohmann::json& j, bool& out, const std::string& p) {
    if (!j.is_boolean()) return Wrong(j, p, "a bool");
    out = j.get<bool>();
    return true;
  }
  bool Read(const nlohmann::json& j, std::string& out, const std::string& p) {
    if (!j.is_string()) return Wrong(j, p, "a string");
    out = j.get<std::string>();
    return true;
  }
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) bool Read(const nlohmann::json& j, T& out,
                                                                        const std::string& p) {
    if (JsonInput::Integer(j, out)) return true;
    if (j.is_number())
      return OutOfRange(j, p, "a whole number", static_cast<long long>(std::numeric_limits<T>::min()),
                        static_cast<unsigned long long>(std::numeric_limits<T>::max()));
    return Wrong(j, p, "an integer");
  }
  template <class T>
  requires std::is_floating_point_v<T>
  bool Read(const nlohmann::json& j, T& out, const std::string& p) {
    if (!j.is_number()) return Wrong(j, p, "a number");
    if (JsonInput::Float(j, out)) return true;
    return Wrong(j, p, "a number a float can hold");
  }
  template <class T>
  requires std::is_enum_v<T>
  bool Read(const nlohmann::json& j, T& out, const std::string& p) {
    using U = std::underlying_type_t<T>;
    U v{};
    if (JsonInput::Integer(j, v)) {
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number())
      return OutOfRange(j, p, "an enumeration value", static_cast<long long>(std::numeric_limits<U>::min()),
                        static_cast<unsigned long long>(std::numeric_limits<U>::max()));
    return Wrong(j, p, "an integer (enumeration value)");
  }
  template <int N>
  bool ReadVec(const nlohmann::json& j, glm::vec<N, float, glm::defaultp>& out, const std::string& p) {
    static const char* names[] = {"x", "y", "z", "w"};
    glm::vec<N, float, glm::defaultp> v = out;
    if (j.is_array() && j.size() == static_cast<size_t>(N)) {
      for (int i = 0; i < N; ++i)
        if (!JsonInput::Float(j[static_cast<size_t>(i)], v[i]))
          return Wrong(j, p, "an array of numbers a float can hold");
    } else if (j.is_object()) {
      for (int i = 0; i < N; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) continue;
        if (!JsonInput::Float(*it, v[i])) return Wrong(*it, p + "." + names[i], "a number a float can hold");
      }
    } else {
      return Wrong(j, p, "a vector (object with x, y, z or an array)");
    }
    out = v;
    return true;
  }
  bool Read(const nlohmann::json& j, glm::vec2& out, const std::string& p) { return ReadVec<2>(j, out, p); }
  bool Read(const nlohmann::json& j, glm::vec3& out, const std::string& p) { return ReadVec<3>(j, out, p); }
  bool Read(const nlohmann::json& j, glm::vec4& out, const std::string& p) { return ReadVec<4>(j, out, p); }
  bool Read(const nlohmann::json& j, glm::quat& out, const std::string& p) {
    glm::vec4 v(out.x, out.y, out.z, out.w);
    if (!ReadVec<4>(j, v, p)) return false;
    out = glm::quat(v.w, v.x, v.y, v.z);
    return true;
  }
  template <class T>
  bool Read(const nlohmann::json& j, std::vector<T>& out, const std::string& p) {
    if (!j.is_array()) return Wrong(j, p, "an array");
    std::vector<T> result;
    result.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      T item{};
      Read(j[i], item, p + "[" + std::to_string(i) + "]");
      result.push_back(std::move(item));  // a bad item keeps its default, the rest still read
    }
    out = std::move(result);
    return true;
  }
  // Nested records.
  template <class T>
  requires(std::is_class_v<T>&& requires(JsonReader& r, T& t) {
    ReadJson(r, t);
  }) bool Read(const nlohmann::json& j, T& out, const std::string& p) {
    if (!j.is_object()) return Wrong(j, p, "an object");
    JsonReader child(j, file_, p, errors_);
    ReadJson(child, out);
    return true;
  }

  const nlohmann::json* json_;
  std::string file_;
  std::string path_;
  std::shared_ptr<int> errors_;
};

}  // namespace engine
