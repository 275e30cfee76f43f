/*
 * Turns a JSON condition such as {"state": "Running"} into a function that can be asked again and
 * again whether it holds. Build looks each key up in a registry of factories; a factory checks the
 * value once and returns a check that has captured it, or an empty one with the error set. A check
 * that does not hold says why in its detail text.
 */
#include "app/ScenarioConditions.h"

#include <map>

#include "engine/core/Time.h"
#include "engine/ui/ImmediateGui.h"

namespace app {
namespace {

using json = nlohmann::json;

ConditionCheck StateCondition(const json& v, std::string& error) {
  if (!v.is_string()) {
    error = "\"state\" takes a run state name, e.g. \"Running\"";
    return {};
  }
  const std::string want = v.get<std::string>();
  // Compares with the latest traced state only, so a state that came and went between two checks
  // is missed.
  return [want](RunContext& ctx, std::string& detail) {
    if (ctx.runState() == want) return true;
    detail = ctx.runState().empty() ? "no run state has been traced yet" : "the run state is " + ctx.runState();
    return false;
  };
}

ConditionCheck LogCondition(const json& v, std::string& error) {
  if (!v.is_string()) {
    error = "\"log\" takes the text a log line must contain";
    return {};
  }
  const std::string want = v.get<std::string>();
  // Searches the log lines gathered so far; since they are only ever added to, this stays true
  // once it has held.
  return [want](RunContext& ctx, std::string& detail) {
    if (ctx.LogContains(want)) return true;
    detail = "no log line contains \"" + want + "\"";
    return false;
  };
}

ConditionCheck FrameCondition(const json& v, std::string& error) {
  // The type is tested first, so get runs only on an integer; 10.0 is a floating-point number in
  // JSON terms and is refused.
  if (!v.is_number_integer() || v.get<int64_t>() < 0) {
    error = "\"frame\" takes a frame number (0 or more)";
    return {};
  }
  const int64_t want = v.get<int64_t>();
  return [want](RunContext&, std::string& detail) {
    // At or past the wanted frame, not equal to it, so a check made late still holds: 120 is met
    // at frame 121 too.
    if (engine::Time::frameCount >= want) return true;
    detail = "the frame is " + std::to_string(engine::Time::frameCount);
    return false;
  };
}

ConditionCheck ChannelCondition(const json& v, std::string& error) {
  // The dot is required because raises are counted under the hub and channel names joined by one;
  // a name without it could not match.
  if (!v.is_string() || v.get<std::string>().find('.') == std::string::npos) {
    error = "\"channel\" takes \"Hub.Channel\", e.g. \"LevelFeature.OnLevelSpawn\"";
    return {};
  }
  const std::string want = v.get<std::string>();
  return [want](RunContext& ctx, std::string& detail) {
    // One raise at any time in the run is enough, even before this condition was first checked.
    if (ctx.ChannelRaises(want) > 0) return true;
    detail = want + " has not been raised";
    return false;
  };
}

ConditionCheck GuiLabelCondition(const json& v, std::string& error) {
  // Empty text is refused because it would be found in every label.
  if (!v.is_string() || v.get<std::string>().empty()) {
    error = "\"gui_label\" takes the text an overlay label must contain, e.g. \" fps)\"";
    return {};
  }
  const std::string want = v.get<std::string>();
  return [want](RunContext&, std::string& detail) {
    // The labels of the frame just played; an older list is what an overlay no longer draws.
    if (engine::ImmediateGui::frame() == engine::Time::frameCount)
      for (size_t i = 0; i < engine::ImmediateGui::count(); ++i)
        if (engine::ImmediateGui::label(i).text.find(want) != std::string::npos) return true;
    detail = "no overlay label of the last frame contains \"" + want + "\"";
    return false;
  };
}

// A function-local static is built on first use, so Register works even from the initialisers of
// other statics, as the one for "gui_label" below does.
std::map<std::string, ConditionFactory>& Registry() {
  static std::map<std::string, ConditionFactory> registry{
      {"state", StateCondition},
      {"log", LogCondition},
      {"frame", FrameCondition},
      {"channel", ChannelCondition},
  };
  return registry;
}

// The immediate-mode overlay's labels (the frame-rate label) are a condition of their own.
[[maybe_unused]] const bool kGuiLabelRegistered = [] {
  ScenarioConditions::Register("gui_label", GuiLabelCondition);
  return true;
}();

}  // namespace

void ScenarioConditions::Register(const std::string& name, ConditionFactory factory) {
  // Registering a name again replaces its factory.
  Registry()[name] = std::move(factory);
}

bool ScenarioConditions::Has(const std::string& name) {
  return Registry().count(name) != 0;
}

std::vector<std::string> ScenarioConditions::Names() {
  std::vector<std::string> out;
  for (auto& [name, f] : Registry()) out.push_back(name);
  return out;
}

ConditionCheck ScenarioConditions::Build(const json& condition, std::string& error) {
  // An empty object is refused, as a condition with no parts would hold at once.
  if (!condition.is_object() || condition.empty()) {
    error = "a condition is a non-empty object, e.g. {\"state\": \"Running\"}";
    return {};
  }
  std::vector<ConditionCheck> parts;
  for (auto it = condition.begin(); it != condition.end(); ++it) {
    auto f = Registry().find(it.key());
    if (f == Registry().end()) {
      error = "unknown condition \"" + it.key() + "\"";
      return {};
    }
    ConditionCheck check = f->second(it.value(), error);
    // The factory has already set the error, so it is passed on as it stands.
    if (!check) return {};
    parts.push_back(std::move(check));
  }
  if (parts.size() == 1) return std::move(parts.front());
  // Several keys must hold together. They are asked in the object's order and the first that fails
  // supplies the detail, so later ones are not run.
  return [parts = std::move(parts)](RunContext& ctx, std::string& detail) {
    for (auto& p : parts)
      if (!p(ctx, detail)) return false;
    return true;
  };
}

}  // namespace app
