/*
 * Holds the verb table and the built-in verbs. Prepare() finds a step's one verb, checks the other
 * keys against that verb's options and lets its factory check the value and return a closure.
 * Factories run before the first frame, so anything that depends on the clock or the scene is left
 * to the closure. Closures that wait keep their end time inside themselves, which makes a prepared
 * step good for one play.
 */
#include "app/ScenarioVerbs.h"

#include <algorithm>
#include <map>

#include "app/ScenarioConditions.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiPathRegistry.h"

namespace app {
namespace {

using json = nlohmann::json;

constexpr double kDefaultUntilTimeout = 60.0;  // seconds of unscaled game time

struct Verb {
  VerbFactory factory;
  std::vector<std::string> options;
};

// Scaled game time, so slow motion stretches a wait as it stretches the game.
StepRun WaitVerb(const json& v, const json&, std::string& error) {
  if (!v.is_number() || v.get<double>() < 0) {
    error = "\"wait\" takes seconds of game time (0 or more)";
    return {};
  }
  const double seconds = v.get<double>();
  // Negative means not started. The end is set on the first call, not when the step is prepared: a
  // wait of 1.5 reached at time 2.0 ends at 3.5, and a wait of 0 is done in the frame that reaches
  // it.
  double end = -1.0;
  return [seconds, end](RunContext&, std::string&) mutable {
    if (end < 0) end = engine::Time::time + seconds;
    // A little slack: 60 frames of 1/60 s add up to 1 s only approximately.
    return engine::Time::time >= end - 1e-6 ? StepStatus::Done : StepStatus::Running;
  };
}

StepRun FramesVerb(const json& v, const json&, std::string& error) {
  if (!v.is_number_integer() || v.get<int64_t>() < 0) {
    error = "\"frames\" takes a number of frames (0 or more)";
    return {};
  }
  const int64_t frames = v.get<int64_t>();
  int64_t end = -1;
  return [frames, end](RunContext&, std::string&) mutable {
    // With 3 frames first reached at frameCount 10, the step is Running at 10, 11 and 12 and Done
    // at 13.
    if (end < 0) end = engine::Time::frameCount + frames;
    return engine::Time::frameCount >= end ? StepStatus::Done : StepStatus::Running;
  };
}

StepRun ClickVerb(const json& v, const json&, std::string& error) {
  if (!v.is_string() || v.get<std::string>().empty()) {
    error = "\"click\" takes the path of a UI element, e.g. \"lobbyView.StartButton\"";
    return {};
  }
  const std::string path = v.get<std::string>();
  // The path is used only when the step runs. A click that does not succeed fails the step at
  // once, with no retry in later frames, so put an "until" before it when the element needs time
  // to appear.
  return [path](RunContext&, std::string& err) {
    return engine::UiPathRegistry::Click(path, err) ? StepStatus::Done : StepStatus::Failed;
  };
}

StepRun TapVerb(const json& v, const json&, std::string& error) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    error = "\"tap\" takes [x, y] in screen pixels, origin at the bottom left";
    return {};
  }
  const glm::vec2 p{v[0].get<float>(), v[1].get<float>()};
  return [p](RunContext&, std::string&) {
    engine::Input::Tap(p);
    return StepStatus::Done;
  };
}

StepRun UntilVerb(const json& v, const json& step, std::string& error) {
  ConditionCheck check = ScenarioConditions::Build(v, error);
  // Build() has already filled in error, so a malformed condition is refused before the first
  // frame.
  if (!check) return {};
  double timeout = kDefaultUntilTimeout;
  if (auto t = step.find("timeout"); t != step.end()) {
    if (!t->is_number() || t->get<double>() <= 0) {
      error = "\"timeout\" takes seconds (more than 0)";
      return {};
    }
    timeout = t->get<double>();
  }
  // Unscaled time: a timeout must not stretch with slow motion.
  double deadline = -1.0;
  return [check, timeout, deadline](RunContext& ctx, std::string& err) mutable {
    // The timeout counts from the first frame the step runs, not from the start of the scenario.
    if (deadline < 0) deadline = engine::Time::unscaledTime + timeout;
    std::string detail;
    // Checked before the deadline, so a condition that comes true in the very frame the time runs
    // out still passes. detail is new in each call, so the message carries the reason from the
    // last check.
    if (check(ctx, detail)) return StepStatus::Done;
    if (engine::Time::unscaledTime >= deadline - 1e-6) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "timed out after %g s", timeout);
      err = buf + (detail.empty() ? std::string() : ": " + detail);
      return StepStatus::Failed;
    }
    return StepStatus::Running;
  };
}

StepRun ExpectVerb(const json& v, const json&, std::string& error) {
  ConditionCheck check = ScenarioConditions::Build(v, error);
  if (!check) return {};
  // Looks once and never reports Running: a condition that may take a while belongs in "until".
  return [check](RunContext& ctx, std::string& err) {
    std::string detail;
    if (check(ctx, detail)) return StepStatus::Done;
    err = "expectation not met" + (detail.empty() ? std::string() : ": " + detail);
    return StepStatus::Failed;
  };
}

// pause, resume and quit take true and act at once.
template <class Fn>
VerbFactory Flag(const char* name, Fn act) {
  // The closure keeps the bare pointer to name, so pass a string literal or something else that
  // lives as long as the registry. The value is compared as JSON, so 1 or "true" is refused.
  return [name, act](const json& v, const json&, std::string& error) -> StepRun {
    if (v != true) {
      error = std::string("\"") + name + "\" takes true";
      return {};
    }
    return [act](RunContext& ctx, std::string&) {
      act(ctx);
      return StepStatus::Done;
    };
  };
}

std::map<std::string, Verb>& Registry() {
  // Built on the first call, so other files can register verbs from their static initializers
  // whatever order those run in. The map's key order is what sorts Names().
  static std::map<std::string, Verb> registry{
      {"wait", {WaitVerb, {}}},
      {"frames", {FramesVerb, {}}},
      {"click", {ClickVerb, {}}},
      {"tap", {TapVerb, {}}},
      {"until", {UntilVerb, {"timeout"}}},
      {"expect", {ExpectVerb, {}}},
      {"pause", {Flag("pause", [](RunContext&) { engine::Platform::Pause(true); }), {}}},
      {"resume", {Flag("resume", [](RunContext&) { engine::Platform::Pause(false); }), {}}},
      {"quit",
       {Flag("quit",
             [](RunContext& ctx) {
               engine::Platform::Quit();
               // Makes RunFrame() stop after this step, so steps behind a quit do not run.
               ctx.RequestEnd();
             }),
        {}}},
  };
  return registry;
}

}  // namespace

void ScenarioVerbs::Register(const std::string& name, VerbFactory factory, std::vector<std::string> options) {
  // Built-in verbs can be replaced too. Steps already prepared keep the closure they got from the
  // earlier factory.
  Registry()[name] = Verb{std::move(factory), std::move(options)};
}

bool ScenarioVerbs::Has(const std::string& name) {
  return Registry().count(name) != 0;
}

std::vector<std::string> ScenarioVerbs::Names() {
  std::vector<std::string> out;
  for (auto& [name, v] : Registry()) out.push_back(name);
  return out;
}

StepRun ScenarioVerbs::Prepare(const json& step, std::string& error) {
  if (!step.is_object()) {
    error = "a step is an object with one verb, e.g. {\"wait\": 1}";
    return {};
  }
  const Verb* verb = nullptr;
  std::string verbName;
  // The verb needs a pass of its own because JSON keys come in sorted order: in {"until": ...,
  // "timeout": 20} the option is met before the verb that allows it.
  for (auto it = step.begin(); it != step.end(); ++it) {
    auto found = Registry().find(it.key());
    if (found == Registry().end()) continue;
    if (verb) {
      error = "two verbs in one step (\"" + verbName + "\" and \"" + it.key() + "\")";
      return {};
    }
    verb = &found->second;
    verbName = it.key();
  }
  if (!verb) {
    // An empty step has no first key to name, hence its own message.
    error = step.empty() ? "an empty step" : "unknown verb \"" + step.begin().key() + "\"";
    return {};
  }
  for (auto it = step.begin(); it != step.end(); ++it) {
    if (it.key() == verbName) continue;
    // For example "timeout" passes with "until", but {"wait": 1, "timeout": 5} is refused.
    if (std::find(verb->options.begin(), verb->options.end(), it.key()) == verb->options.end()) {
      error = "\"" + verbName + "\" takes no option \"" + it.key() + "\"";
      return {};
    }
  }
  // The lookup on the const object needs an existing key, which the first loop has made sure of. A
  // refusal by the factory passes through as its empty StepRun and error.
  return verb->factory(step[verbName], step, error);
}

}  // namespace app
