#pragma once
// The one door through which every JSON file the game reads comes in: settings assets, levels,
// the level collection, the saved record, prefs.json and the runner's scenarios.
//
// Parse never throws and never recurses on the input: before a value is built, a streaming pass
// checks the text against the limits below and finds the first problem with its line, column and
// the path of the field ("EnemiesCamps[2].Prefabs[0].LocalPosition"). A number no double can
// hold (1e400, -1e400) is an error there, as is nesting deeper than maxDepth or a text larger
// than maxBytes. What passes is small and shallow enough for every later step (dumps in log
// lines included) to be safe.
//
//   std::string error;
//   auto json = engine::JsonInput::Parse(text, "assets/EnemySettings.json", &error);
//   if (!json) { ... error reads "assets/EnemySettings.json: line 3, column 18, field 'x': ..." }
//
// Numbers are converted into fields with Integer and Float, which refuse a value that is not
// whole or does not fit the field instead of converting it in a way C++ leaves undefined.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonLimits {
  // The largest shipped file is a level of about 70 KB; a record is under 1 KB.
  size_t maxBytes = 4u * 1024u * 1024u;
  // Arrays and objects inside each other; the deepest shipped file (a settings asset) nests 10.
  int maxDepth = 64;
  // Values of any kind (numbers, strings, arrays, objects); a shipped level holds about 6,000.
  size_t maxValues = 500000;
};

struct JsonError {
  size_t line = 0;    // 1-based; 0 when the problem is not at one place (the size)
  size_t column = 0;  // 1-based
  std::string field;  // path of the value being read, "" at the top level
  std::string message;

  // "line 3, column 18, field 'a.b[2]': <message>", the parts known.
  std::string ToText() const;
};

class JsonInput {
 public:
  // The value, or nullopt with *error set to "<name>: <problem>" (also in *detail when given).
  // Logs nothing: each caller words its own line with its module prefix.
  static std::optional<nlohmann::json> Parse(std::string_view text, const std::string& name, std::string* error,
                                             JsonLimits limits = {}, JsonError* detail = nullptr);
  // Reads the file then parses it; a file larger than maxBytes is refused before it is read.
  static std::optional<nlohmann::json> ParseFile(const std::string& path, std::string* error, JsonLimits limits = {});
  // Reads a whole file of at most maxBytes; nullopt with *error naming the file.
  static std::optional<std::string> ReadFile(const std::string& path, std::string* error, size_t maxBytes);

  // A short, single-line rendering of a value for log lines: at most maxChars characters and
  // three levels deep, whatever the value holds.
  static std::string Preview(const nlohmann::json& value, size_t maxChars = 60);

  // The whole number in j when it fits T (bool excluded): a JSON integer, or a float with no
  // fraction ("3.0", "1e2"). False, leaving out untouched, otherwise.
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) static bool Integer(const nlohmann::json& j, T& out) {
    if (j.is_number_unsigned()) {
      const uint64_t v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_integer()) {
      const int64_t v = j.get<int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
      } else {
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return false;
      }
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (!std::isfinite(d) || d != std::trunc(d)) return false;
      // Compare in double against bounds that are exact powers of two, so the cast below is
      // defined: [min, max + 1) of T.
      const double lo = static_cast<double>(std::numeric_limits<T>::min());
      const double hiExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
      if (d < lo || d >= hiExclusive) return false;
      out = static_cast<T>(d);
      return true;
    }
    return false;
  }

  // The number in j when it is finite and within the range of T.
  template <class T>
  requires std::is_floating_point_v<T>
  static bool Float(const nlohmann::json& j, T& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(d);
    return true;
  }

  // "an integer", "a number", ... for messages.
  static const char* TypeName(const nlohmann::json& j);
};

}  // namespace engine
