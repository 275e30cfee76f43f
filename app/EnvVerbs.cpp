/*
 * Provides two scenario steps that act on the battlefield: one changes the bow's arrow, the other
 * taps the ground near an enemy. Arguments are parsed up front and captured by value, while the
 * bow, enemy, player and camera are looked up when the step runs, so their absence fails the step
 * and not its parsing.
 */
#include "app/EnvVerbs.h"

#include <string>

#include "app/ArrowVerbs.h"
#include "app/AutoplayBot.h"
#include "app/ScenarioVerbs.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/core/BowFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/EnemyRefs.h"

namespace app {
namespace {

StepRun GrantArrowVerb(const nlohmann::json& v, const nlohmann::json&, std::string& error) {
  EnumArrowType type = EnumArrowType::None;
  if (!v.is_string() || !ParseArrowKind(v.get<std::string>(), type)) {
    error =
        "\"grant_arrow\" takes an arrow kind: Default, Fire, Ice, Electro, Universe, Magic, Tornado, Holy, "
        "Dragon or Demonic";
    return {};
  }
  return [type](RunContext& ctx, std::string& err) {
    BowFeature* bow = ctx.scene().Find<BowFeature>();
    if (!bow) {
      err = "grant_arrow: the game has no bow";
      return StepStatus::Failed;
    }
    // The change goes through the bow's own event, so whatever listens to it does the loading.
    bow->OnChangeArrowType.Raise(type);
    return StepStatus::Done;
  };
}

StepRun TapGroundVerb(const nlohmann::json& v, const nlohmann::json&, std::string& error) {
  static const char* usage = "\"tap_ground\" takes {\"index\": i (0 or more), \"ahead\": metres}";
  if (!v.is_object()) {
    error = usage;
    return {};
  }
  // Without any keys the tap goes one metre before enemy 0.
  int index = 0;
  float ahead = 1.0f;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() == "index" && it->is_number_integer() && it->get<int>() >= 0) {
      index = it->get<int>();
    } else if (it.key() == "ahead" && it->is_number()) {
      ahead = it->get<float>();
    } else {
      error = usage;
      return {};
    }
  }
  return [index, ahead](RunContext& ctx, std::string& err) {
    EnemyRefs* enemy = AutoplayBot::LivingEnemy(ctx.scene(), index);
    PlayerFeature* players = ctx.scene().Find<PlayerFeature>();
    engine::Camera* camera = engine::Camera::main();
    if (!enemy || !players || !players->player || !camera) {
      err = "tap_ground: no living enemy " + std::to_string(index) + " in the current stage, or no player";
      return StepStatus::Failed;
    }
    // The point keeps the height of the enemy's position. With the enemy at z 10, the player at z
    // 0 and 1.5 ahead, it lies at z 8.5. When the two stand on one spot there is no direction to
    // follow, so it stays at the feet.
    glm::vec3 feet = enemy->transform().position();
    glm::vec3 toPlayer = players->player->transform().position() - feet;
    toPlayer.y = 0.0f;
    if (glm::length(toPlayer) > 1e-3f) feet += glm::normalize(toPlayer) * ahead;
    const glm::vec3 s = camera->WorldToScreenPoint(feet);
    // A point behind the camera still projects to some x and y, so depth must be tested before
    // tapping.
    if (s.z <= 0.0f) {
      err = "tap_ground: the ground before enemy " + std::to_string(index) + " is behind the camera";
      return StepStatus::Failed;
    }
    engine::Input::Tap(glm::vec2(s));
    return StepStatus::Done;
  };
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterEnvVerbs();
  return true;
}();

}  // namespace

void RegisterEnvVerbs() {
  ScenarioVerbs::Register("grant_arrow", GrantArrowVerb);
  ScenarioVerbs::Register("tap_ground", TapGroundVerb);
}

}  // namespace app
