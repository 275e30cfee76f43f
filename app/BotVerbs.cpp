#include "app/BotVerbs.h"

#include <memory>
#include <string>

#include "app/AutoplayBot.h"
#include "app/ScenarioVerbs.h"
#include "engine/core/Input.h"
#include "engine/core/JsonInput.h"
#include "engine/render/Camera.h"
#include "game/enemy/EnemyRefs.h"

namespace app {
namespace {

using json = nlohmann::json;

StepRun TapEnemyVerb(const json& v, const json&, std::string& error) {
  const char* usage =
      "\"tap_enemy\" takes {\"index\": i (0 or more), \"part\": \"Head\", \"Chest\", \"Arm\" or \"Foot\"}";
  if (!v.is_object()) {
    error = usage;
    return {};
  }
  int index = 0;
  RagdollPartType part = RagdollPartType::Chest;
  std::string partName = "Chest";
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() == "index") {
      // An index beyond an int is refused, not wrapped round to another enemy.
      if (it->is_number_integer() && engine::JsonInput::Integer(*it, index) && index >= 0) continue;
    } else if (it.key() == "part" && it->is_string() && AutoplayBot::ParsePart(it->get<std::string>(), part)) {
      partName = it->get<std::string>();
      continue;
    }
    error = usage;
    return {};
  }
  return [index, part, partName](RunContext& ctx, std::string& err) {
    int living = 0;
    EnemyRefs* enemy = AutoplayBot::LivingEnemy(ctx.scene(), index, &living);
    if (!enemy) {
      err = "tap_enemy: no living enemy " + std::to_string(index) + " in the current stage (" + std::to_string(living) +
            " alive)";
      return StepStatus::Failed;
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
      err = "tap_enemy: the scene has no main camera";
      return StepStatus::Failed;
    }
    const glm::vec3 s = camera->WorldToScreenPoint(AutoplayBot::PartPosition(*enemy, part));
    if (s.z <= 0.0f) {
      err = "tap_enemy: the " + partName + " of enemy " + std::to_string(index) + " is behind the camera";
      return StepStatus::Failed;
    }
    engine::Input::Tap(glm::vec2(s));
    return StepStatus::Done;
  };
}

StepRun AutoplayVerb(const json& v, const json& step, std::string& error) {
  if (v != true) {
    error = "\"autoplay\" takes true";
    return {};
  }
  int levels = -1;
  if (auto l = step.find("levels"); l != step.end()) {
    if (!l->is_number_integer() || !engine::JsonInput::Integer(*l, levels) || levels < 1) {
      error = "\"levels\" takes a number of level ends (1 or more)";
      return {};
    }
  }
  std::shared_ptr<AutoplayBot> bot;
  return [levels, bot](RunContext& ctx, std::string&) mutable {
    if (!bot) bot = std::make_shared<AutoplayBot>(ctx.scene());
    if (levels > 0 && bot->levelsEnded() >= levels) return StepStatus::Done;
    bot->Update();
    return StepStatus::Running;
  };
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterBotVerbs();
  return true;
}();

}  // namespace

void RegisterBotVerbs() {
  ScenarioVerbs::Register("tap_enemy", TapEnemyVerb);
  ScenarioVerbs::Register("autoplay", AutoplayVerb, {"levels"});
}

}  // namespace app
