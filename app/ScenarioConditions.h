#pragma once
// Conditions of "until" and "expect" steps: a JSON object whose every key names a condition,
// all of which must hold, e.g. {"state": "Running"} or {"log": "Level spawned", "frame": 30}.
//
// Built in: "state" (the run state of the last "state" trace record), "log" (some log line so far
// contains the text), "frame" (the frame count has reached n), "channel" ("Hub.Channel" has been
// raised at least once). More are added by name:
//
//   app::ScenarioConditions::Register("money", [](const nlohmann::json& v, std::string& error)
//       -> app::ConditionCheck {
//     if (!v.is_number_integer()) { error = "\"money\" takes an integer"; return {}; }
//     const int want = v.get<int>();
//     return [want](app::RunContext& ctx, std::string& detail) {
//       const int have = ...;  // read the hub through ctx.scene()
//       detail = "money is " + std::to_string(have);
//       return have >= want;
//     };
//   });
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunContext.h"

namespace app {

// Checked once per frame; returns whether it holds and may say why not in `detail`.
using ConditionCheck = std::function<bool(RunContext& ctx, std::string& detail)>;
// Turns the condition's JSON value into a check; an empty check plus `error` when the value is wrong.
using ConditionFactory = std::function<ConditionCheck(const nlohmann::json& value, std::string& error)>;

class ScenarioConditions {
 public:
  // Registering a name again replaces the earlier condition.
  static void Register(const std::string& name, ConditionFactory factory);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();  // sorted
  // The check for a whole condition object (every key must hold). Empty plus `error` when malformed.
  static ConditionCheck Build(const nlohmann::json& condition, std::string& error);
};

}  // namespace app
