/*
 * Turns two scenario steps into functions that a run calls: one aims a single tap at a living
 * enemy, the other hands play to a bot. Each verb function checks its JSON first and returns a
 * closure over the parsed values, or an empty one with the error set. Scene lookups wait until the
 * closure runs. A tap's data goes from the enemy lookup through PartCentre and LeadTap to
 * engine::Input.
 */
#include "app/BotVerbs.h"

#include <memory>
#include <string>

#include <algorithm>
#include "app/AutoplayBot.h"
#include "app/ScenarioVerbs.h"

#include "engine/core/Input.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"
#include "game/weapon/BowSettings.h"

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
  // Both keys are optional, so an empty object means the chest of enemy 0. A key that is unknown
  // or holds a bad value falls through to the usage error.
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
    glm::vec2 tap(0.0f);
    std::string why;
    if (!LeadTap(ctx.scene(), *enemy, part, tap, why)) {
      err = "tap_enemy: the " + partName + " of enemy " + std::to_string(index) + ": " + why;
      return StepStatus::Failed;
    }
    engine::Input::Tap(tap);
    return StepStatus::Done;
  };
}

StepRun AutoplayVerb(const json& v, const json& step, std::string& error) {
  if (v != true) {
    error = "\"autoplay\" takes true";
    return {};
  }
  // -1 stands for no limit; a given count is at least 1, so the closure can tell them apart by
  // sign.
  int levels = -1;
  if (auto l = step.find("levels"); l != step.end()) {
    if (!l->is_number_integer() || !engine::JsonInput::Integer(*l, levels) || levels < 1) {
      error = "\"levels\" takes a number of level ends (1 or more)";
      return {};
    }
  }
  std::shared_ptr<AutoplayBot> bot;
  // The bot needs the run's scene, so the first call makes it. Holding it by shared_ptr keeps the
  // closure copyable, and later copies go on with the same bot.
  return [levels, bot](RunContext& ctx, std::string&) mutable {
    if (!bot) bot = std::make_shared<AutoplayBot>(ctx.scene());
    // Tested before the update, so the bot makes no further move once enough levels have ended.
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

// The first part of the type in the ragdoll's order wins. A part without a collider gives its own
// position; with no match the answer is one unit above the enemy's origin.
glm::vec3 PartCentre(EnemyRefs& enemy, RagdollPartType part) {
  if (Ragdoll* ragdoll = enemy.ragdoll.get()) {
    for (auto& ref : ragdoll->Parts) {
      RagdollPartRefs* p = ref.get();
      if (!p || p->PartType != part) continue;
      const engine::Collider* c = p->Collider.get();
      return c ? p->transform().TransformPoint(c->center) : p->transform().position();
    }
  }
  return enemy.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
}

// Finds the arrow's direction by repeated estimates, then projects it to the screen. Only a
// missing camera or a point behind it fails; a missing bow, arrow or settings object falls back to
// a default. The tap is written only on success.
bool LeadTap(engine::Scene& scene, EnemyRefs& enemy, RagdollPartType part, glm::vec2& tap, std::string& why) {
  // The bow turns for 0.1 s before the arrow leaves, and the arrow settles for about as long.
  constexpr float kReleaseDelay = 0.15f;
  constexpr float kMaxLead = 3.0f;  // seconds
  engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    why = "the scene has no main camera";
    return false;
  }
  BowFeature* bow = scene.Find<BowFeature>();
  ArrowFeature* arrows = scene.Find<ArrowFeature>();
  EnemyFeature* enemies = scene.Find<EnemyFeature>();
  const glm::vec3 eye = camera->transform().position();
  engine::Transform* container = bow ? bow->bowTransform.get() : nullptr;
  ArrowRefs* arrow = arrows ? arrows->loadedArrow.get() : nullptr;
  // Where the arrow sits in the turning bow container: it leaves from there once the container
  // has turned to the aim.
  glm::vec3 local(0.0f);
  // Undoing only the container's rotation leaves an offset that any trial rotation can turn again
  // below.
  if (container && arrow)
    local = glm::inverse(container->rotation()) * (arrow->transform().position() - container->position());
  const float speed = arrows && arrows->Settings ? arrows->Settings->MoveSpeed : 40.0f;
  glm::vec3 velocity(0.0f);
  // A standing or frozen enemy keeps zero velocity and gets no lead. Dropping y keeps the walk
  // level, and the length test avoids normalising a zero vector.
  if (enemy.isMove && !enemy.isFreeze && enemies && enemies->Settings) {
    glm::vec3 f = enemy.transform().forward();
    f.y = 0.0f;
    if (glm::length(f) > 1e-4f) velocity = glm::normalize(f) * enemies->Settings->MoveSpeed;
  }
  const glm::vec3 centre = PartCentre(enemy, part);
  glm::vec3 from = container ? container->position() + container->rotation() * local : eye;
  glm::vec3 dir(0.0f, 0.0f, 1.0f);
  // At speed 40 and distance 20 the flight is 0.5 + 0.15 = 0.65 s, so an enemy walking 2 units a
  // second is led by 1.3 units.
  for (int i = 0; i < 3; ++i) {  // the aim turns the container, which moves the arrow a little
    const float flight = speed > 0.0f ? std::min(kMaxLead, glm::length(centre - from) / speed + kReleaseDelay) : 0.0f;
    const glm::vec3 to = centre + velocity * flight - from;
    if (glm::length(to) < 1e-4f) break;
    dir = glm::normalize(to);
    if (container) from = container->position() + engine::Transform::LookRotation(dir, glm::vec3(0, 1, 0)) * local;
  }
  // The distance along the ray only has to lie in front of the eye; half the far plane does.
  const glm::vec3 s = camera->WorldToScreenPoint(eye + dir * camera->farClipPlane * 0.5f);
  if (s.z <= 0.0f) {
    why = "it is behind the camera";
    return false;
  }
  const glm::vec2 corrector = bow && bow->Settings ? bow->Settings->AimCorrector : glm::vec2(0.0f);
  tap = glm::vec2(s) - corrector;
  return true;
}

// AutoplayVerb reads "levels" from the step itself, beside "autoplay", so that key is named here;
// the keys of "tap_enemy" lie inside its value.
void RegisterBotVerbs() {
  ScenarioVerbs::Register("tap_enemy", TapEnemyVerb);
  ScenarioVerbs::Register("autoplay", AutoplayVerb, {"levels"});
}

}  // namespace app
