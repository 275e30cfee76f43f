/*
 * Each frame while the level is Running, this turns and steps the moving, unfrozen enemies of the
 * current stage toward the player. Awake looks up the features and subscribes StopActiveEnemies to
 * the stop event. Update and StopActiveEnemies meet in each enemy's isMove flag: once it is
 * cleared, the next Update passes that enemy over.
 */
#include "game/enemy/EnemyMoveLogic.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/PlayerRefs.h"

namespace {
// Shortest signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b) {
  // fmod keeps the sign of b - a, so both ends need folding back. From 350 to 10 the difference is
  // -340, which becomes 20: a short turn across zero instead of nearly a full circle.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}
}  // namespace

void EnemyMoveLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  playerFeature = s->Find<PlayerFeature>();
  if (enemyFeature) enemyFeature->OnStopEnemies.Subscribe(this, [this] { StopActiveEnemies(); });
}

void EnemyMoveLogic::StopActiveEnemies() {
  const int stage = enemyFeature->stage;
  if (stage < 0 || stage >= static_cast<int>(enemyFeature->stagesList.size())) return;
  EnemyStageRefs* refs = enemyFeature->stagesList[static_cast<size_t>(stage)].get();
  if (!refs) return;
  for (auto& ref : refs->enemies) {
    EnemyRefs* enemy = ref.get();
    if (!enemy) continue;
    enemy->isMove = false;
    if (enemy->animator) enemy->animator->SetBool(enemyFeature->Move, false);
  }
}

void EnemyMoveLogic::Update() {
  if (!levelFeature || levelFeature->state != EnumLevelState::Running) return;
  const int stage = enemyFeature->stage;
  if (stage < 0 || stage >= static_cast<int>(enemyFeature->stagesList.size())) return;
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  const EnemySettings* settings = enemyFeature->Settings.get();
  if (!player || !settings) return;
  EnemyStageRefs* refs = enemyFeature->stagesList[static_cast<size_t>(stage)].get();
  if (!refs) return;
  const float dt = engine::Time::deltaTime;
  const glm::vec3 target = player->transform().position();
  for (auto& ref : refs->enemies) {
    EnemyRefs* enemy = ref.get();
    if (!enemy || !enemy->isMove || enemy->isFreeze) continue;
    engine::Transform& t = enemy->transform();
    const glm::vec3 pos = t.position();
    const glm::vec3 to = target - pos;
    glm::vec3 euler = t.eulerAngles();
    // With no horizontal offset there is no direction to turn to, so the enemy keeps its heading.
    if (to.x != 0.0f || to.z != 0.0f) {
      const float want = glm::degrees(std::atan2(to.x, to.z));
      // The cap at 1 stops a frame longer than a second from turning past the player. With 90
      // degrees left and dt 0.02, the turn is 1.8 degrees.
      euler.y += DeltaAngle(euler.y, want) * std::min(1.0f, dt);
      t.SetEulerAngles(euler);
    }
    // forward() is read after the rotation is set, so the step follows the new heading.
    t.SetPosition(pos + t.forward() * (settings->MoveSpeed * dt));
  }
}
