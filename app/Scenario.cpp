/*
 * Reads a scenario's JSON into a Scenario, checking the shape of each top-level key and turning
 * the clock text into ticks. LoadScenario fetches the text and hands it to ParseScenario, which
 * stops at the first problem with a message that starts with the file. The steps are checked only
 * for being an array.
 */
#include "app/Scenario.h"

#include "engine/core/JsonInput.h"
#include "engine/platform/Platform.h"
#include "engine/services/LocalAdNetwork.h"

#include <cstdio>

namespace app {

using json = nlohmann::json;

namespace {
// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before. For 2026-01-01, y becomes 2025, era 5, yoe 25 and doy 306, so doe is 9125
  // + 6 - 0 + 306 = 9437 and the result 730485 + 9437 - 719468 = 20454.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
  // era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
}  // namespace

std::optional<int64_t> ParseClock(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  const std::string t(text);
  // Exactly six conversions means a whole time with nothing after it: a trailing character fills
  // tail and makes seven, a missing part gives fewer.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  const int64_t seconds = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
  return engine::Platform::kUnixEpochTicks + seconds * engine::Platform::kTicksPerSecond;
}

const int64_t Scenario::kDefaultClockStartTicks = *ParseClock("2026-01-01T12:00:00");

bool LoadScenario(const std::string& file, Scenario& out, std::string& error) {
  std::string readError;
  auto text = engine::JsonInput::ReadFile(file, &readError, engine::JsonLimits{}.maxBytes);
  if (!text) {
    error = readError.ends_with("cannot be opened") ? file + ": cannot read the scenario file" : readError;
    return false;
  }
  return ParseScenario(*text, file, out, error);
}

bool ParseScenario(std::string_view text, const std::string& file, Scenario& out, std::string& error) {
  // Starts from the defaults, so a reused object keeps nothing from an earlier scenario. After a
  // failure it may hold the keys read before the bad one.
  out = Scenario{};
  out.file = file;
  engine::JsonError problem;
  auto parsed = engine::JsonInput::Parse(text, file, nullptr, {}, &problem);
  if (!parsed) {
    std::string where =
        problem.line > 0 ? ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) : "";
    error = file + where + ": malformed JSON: " + (problem.field.empty() ? "" : "field '" + problem.field + "': ") +
            problem.message;
    return false;
  }
  const json& root = *parsed;
  if (!root.is_object()) {
    error = file + ": a scenario is a JSON object";
    return false;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    if (key == "record") {
      // Null is let through and stored as null, the same as leaving the key out.
      if (!v.is_object() && !v.is_null()) {
        error = file + ": \"record\" must be an object (the saved record)";
        return false;
      }
      out.record = v;
    } else if (key == "settings") {
      if (!v.is_object() && !v.is_null()) {
        error = file + ": \"settings\" must be an object of settings keys";
        return false;
      }
      for (auto s = v.begin(); v.is_object() && s != v.end(); ++s) {
        if (!s->is_object()) {
          error = file + ": \"settings\".\"" + s.key() + "\" must be an object of field overrides";
          return false;
        }
      }
      out.settings = v;
    } else if (key == "ads") {
      engine::LocalAdScript script;
      std::string adsError;
      // The script is parsed only to find errors early; what is kept is the raw JSON.
      if (!engine::ParseLocalAdScript(v, script, adsError)) {
        error = file + ": " + adsError;
        return false;
      }
      out.ads = v;
    } else if (key == "steps") {
      if (!v.is_array()) {
        error = file + ": \"steps\" must be an array";
        return false;
      }
      out.steps = v;
    } else if (key == "clock") {
      // A value that is not a string takes the same path as a malformed time, so both get one
      // message.
      auto ticks = v.is_string() ? ParseClock(v.get<std::string>()) : std::nullopt;
      if (!ticks) {
        error = file + ": \"clock\" must be a local time like \"2026-01-01T12:00:00\"";
        return false;
      }
      out.clockStartTicks = *ticks;
    } else if (key == "description") {
      // Free text for the reader.
    } else {
      // An unknown key is an error, so a misspelt "step" is reported rather than leaving a
      // scenario with no steps.
      error = file + ": unknown key \"" + key + "\" (expected record, settings, ads, clock, steps, description)";
      return false;
    }
  }
  return true;
}

}  // namespace app
