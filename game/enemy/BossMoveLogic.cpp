/*
 * Each frame while the level runs, steers the shared boss in the horizontal plane and then moves
 * it along its new forward direction. A missing reference or a set freeze or shock flag skips the
 * frame.
 */
#include "game/enemy/BossMoveLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/BossFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/level/PlayerRefs.h"

namespace {
// Shortest signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b) {
  // fmod keeps the sign, so d lies between -360 and 360 and one correction is enough: from 350 to
  // 10 gives -340, then 20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}
}  // namespace

void BossMoveLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  bossFeature = s->Find<BossFeature>();
  playerFeature = s->Find<PlayerFeature>();
}

void BossMoveLogic::Update() {
  if (!levelFeature || levelFeature->state != EnumLevelState::Running || !bossFeature) return;
  BossRefs* boss = bossFeature->boss.get();
  if (!boss || !boss->isMove || boss->isFreeze || boss->isShock) return;
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  const EnemySettings* settings = enemyFeature ? enemyFeature->Settings.get() : nullptr;
  if (!player || !settings) return;
  const float dt = engine::Time::deltaTime;
  engine::Transform& t = boss->transform();
  const glm::vec3 pos = t.position();
  const glm::vec3 to = player->transform().position() - pos;
  // With the player straight above or below there is no heading to take, so the old one is kept.
  if (to.x != 0.0f || to.z != 0.0f) {
    glm::vec3 euler = t.eulerAngles();
    const float want = glm::degrees(std::atan2(to.x, to.z));
    // The cap at 1 keeps a frame longer than a second from turning past the player.
    euler.y += DeltaAngle(euler.y, want) * std::min(1.0f, dt);
    t.SetEulerAngles(euler);
  }
  t.SetPosition(pos + t.forward() * (settings->MoveSpeed * dt));
}
