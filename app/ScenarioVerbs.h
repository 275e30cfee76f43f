#pragma once
// The verbs of scenario steps. A step is a JSON object with exactly one verb key, plus the
// options that verb takes (e.g. {"until": {"state": "Running"}, "timeout": 20}).
//
// A verb's factory checks the step and returns the code that runs it. The runner calls that code
// once per frame, before the frame is ticked, until it reports Done or Failed; Done moves on to
// the next step within the same frame, so steps that take no time (tap, click, expect) share a
// frame with what follows them.
//
// Built in: wait, frames, click, tap, until, expect, pause, resume, quit (docs/scenario.md).
// More are added by name, e.g. a step that taps the centre of the screen twice:
//
//   app::ScenarioVerbs::Register("doubleTap", [](const nlohmann::json& value, const nlohmann::json& step,
//                                                std::string& error) -> app::StepRun {
//     if (value != true) { error = "\"doubleTap\" takes true"; return {}; }
//     return [](app::RunContext&, std::string&) {
//       engine::Input::Tap({engine::Screen::width / 2.0f, engine::Screen::height / 2.0f});
//       engine::Input::Tap({engine::Screen::width / 2.0f, engine::Screen::height / 2.0f});
//       return app::StepStatus::Done;
//     };
//   });
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunContext.h"

namespace app {

enum class StepStatus { Done, Running, Failed };

// Runs (a frame's worth of) a step; on Failed, `error` says why.
using StepRun = std::function<StepStatus(RunContext& ctx, std::string& error)>;
// `value` is the verb's value, `step` the whole step object. Returns an empty StepRun plus
// `error` when the step cannot run.
using VerbFactory = std::function<StepRun(const nlohmann::json& value, const nlohmann::json& step, std::string& error)>;

class ScenarioVerbs {
 public:
  // `options` are the other keys a step with this verb may carry. Registering a name again
  // replaces the earlier verb.
  static void Register(const std::string& name, VerbFactory factory, std::vector<std::string> options = {});
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();  // sorted
  // Finds the step's verb and prepares it. Empty plus `error` for an unknown verb, a step with
  // two verbs or an unknown option, or a value the verb refuses.
  static StepRun Prepare(const nlohmann::json& step, std::string& error);
};

}  // namespace app
