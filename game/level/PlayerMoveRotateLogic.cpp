/*
 * Walks the player along the level's path and turns the player toward the path or the enemies.
 * Events set the mode: a move order starts the walk after a delay, and a stop order ends it,
 * raises the player's stage and completes the level at the last stop. Update acts on that mode
 * each frame, either advancing along the path or aiming at the living enemies of the stage. Aiming
 * needs the player's stage to equal the enemy feature's stage. OnEnable relies on the features
 * that Awake looks up.
 */
#include "game/level/PlayerMoveRotateLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/Spline.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/LevelRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/level/PlayerSettings.h"
#include "game/weapon/BowRefs.h"

void PlayerMoveRotateLogic::Awake() {
  engine::Scene* s = scene();
  playerFeature = s->Find<PlayerFeature>();
  bowFeature = s->Find<BowFeature>();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  bossFeature = s->Find<BossFeature>();
  audioFeature = s->Find<AudioFeature>();
}

void PlayerMoveRotateLogic::OnEnable() {
  // A component can be enabled more than once; the flag prevents a second set of handlers, with
  // which one stop would raise the stage twice.
  if (subscribed_ || !levelFeature || !playerFeature) return;
  subscribed_ = true;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { PlayerToDefaultState(); });
  // The player leaves the old level as soon as a new one starts to build: physics runs again
  // before OnLevelSpawn, and a player left at the old level's end could stand inside one of the
  // new level's stop triggers and be counted as arrived.
  levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { PlayerToStart(); });
  playerFeature->OnMove.Subscribe(this, [this] { MovePlayer(); });
  playerFeature->OnStop.Subscribe(this, [this] { StopPlayer(); });
}

// The current bow is looked up at each call, so a changed bow is picked up here; without a bow or
// an animator nothing happens.
void PlayerMoveRotateLogic::SetBowMove(bool move) {
  if (!bowFeature) return;
  BowRefs* bow = bowFeature->CurrentBow.get();
  if (bow && bow->animator) bow->animator->SetBool(bowFeature->Move, move);
}

// Distance and stage are cleared together with the position, because Update places the player by
// distance: a leftover 80 m would begin the next walk 80 m down the new path.
void PlayerMoveRotateLogic::PlayerToDefaultState() {
  PlayerRefs* player = playerFeature->player.get();
  if (!player) return;
  PlayerToStart();
  player->isActiveRotate = true;
  player->playerStage = 0;
  player->TraweledWayDistance = 0.0f;
}

void PlayerMoveRotateLogic::PlayerToStart() {
  PlayerRefs* player = playerFeature->player.get();
  if (!player) return;
  // The walk and any running tween end before the jump, or they would carry the player away from
  // the start again.
  player->isMove = false;
  engine::Tweens::Kill(&player->transform());
  player->transform().SetPosition({0.0f, kPlayerHeight, 0.0f});
  player->transform().SetRotation(glm::quat(1, 0, 0, 0));
  // A jump back to the start, not a walk through the level's stop triggers.
  if (auto* body = player->gameObject()->GetComponent<engine::Rigidbody>()) body->Teleport();
}

void PlayerMoveRotateLogic::StopPlayer() {
  PlayerRefs* player = playerFeature->player.get();
  if (!player) return;
  // The stage counts arrivals: with 3 stop positions, the third raises it to 3 and completes the
  // level. Without a level the number of stops is 0, so any arrival completes it.
  player->playerStage += 1;
  LevelRefs* level = levelFeature->level.get();
  const int stops = level ? static_cast<int>(level->stopPositions.size()) : 0;
  if (player->playerStage >= stops) {
    engine::Tweens::Kill(&player->transform());
    levelFeature->ChangeState(EnumLevelState::LevelComplete);
  }
  player->isMove = false;
  SetBowMove(false);
}

void PlayerMoveRotateLogic::MovePlayer() {
  // Taken now and compared when the delay ends, so an order given for a stage that has since
  // changed is dropped.
  const int rememberedStage = enemyFeature->stage;
  const PlayerSettings* settings = playerFeature->playerSettings.get();
  const float delay = settings ? settings->startMoveDelay : 0.0f;
  DelayedCallUtil::DelayedCall(
      this, delay,
      [this, rememberedStage] {
        if (enemyFeature->stage != rememberedStage) return;  // the order was overtaken
        // Looked up again, since the player may have gone during the delay.
        PlayerRefs* player = playerFeature->player.get();
        if (!player) return;
        player->isMove = true;
        SetBowMove(true);
        if (audioFeature && audioFeature->OnWalkSound.HasHandlers()) audioFeature->OnWalkSound.Raise(player);
      },
      false);
}

// Every frame the player eases toward the latest target yaw as a fresh out-quad rotation tween
// of this duration would in its first frame (the newest tween always has the last word). Done
// directly, so that walking and aiming start no tween and allocate nothing per frame.
void PlayerMoveRotateLogic::RotateToYaw(const glm::vec3& direction, float duration) {
  PlayerRefs* player = playerFeature->player.get();
  engine::Transform& t = player->transform();
  const glm::vec3 euler = t.eulerAngles();
  // Yaw is measured from +Z toward +X: direction (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
  // Pitch and roll are carried over from the current rotation.
  const float yaw = glm::degrees(std::atan2(direction.x, direction.z));
  glm::quat target = engine::Transform::Euler({euler.x, yaw, euler.z});
  const glm::quat current = t.rotation();
  if (glm::dot(current, target) < 0.0f) target = -target;  // shortest way
  // The cap at 1 covers a frame longer than the duration. For a frame of 0.02 s and a duration of
  // 1 s, the out-quad ease gives 0.02 * 1.98, about 4 percent of the remaining turn.
  const float k = engine::Evaluate(engine::Ease::OutQuad, std::min(1.0f, engine::Time::deltaTime / duration));
  t.SetRotation(glm::normalize(glm::slerp(current, target, k)));
}

void PlayerMoveRotateLogic::Update() {
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!player) return;
  if (player->isMove) {
    LevelRefs* level = levelFeature->level.get();
    engine::Spline* path = level ? level->path.get() : nullptr;
    if (!path) return;
    const PlayerSettings* settings = playerFeature->playerSettings.get();
    // The walk's progress is kept as a distance, so frame time alone sets the advance: at speed 5,
    // a frame of 0.02 s adds 0.1 m.
    player->TraweledWayDistance += (settings ? settings->MoveSpeed : 0.0f) * engine::Time::deltaTime;
    glm::vec3 pos, tangent;
    path->PositionAndTangentAt(player->TraweledWayDistance, pos, tangent);
    player->transform().SetPosition(pos);
    glm::vec3 local = player->transform().localPosition();
    // The position is set afresh from the path each frame, so this lift does not build up.
    local.y += kPlayerHeight;
    player->transform().SetLocalPosition(local);
    RotateToYaw(tangent, 1.0f);
    return;
  }
  // While the two stages differ, the player keeps the last rotation.
  if (levelFeature->state != EnumLevelState::Running || player->playerStage != enemyFeature->stage) return;
  lookDir = glm::vec3(0.0f);
  aliveEnemiesCount = 0;
  const int stage = enemyFeature->stage;
  const glm::vec3 playerPos = player->transform().position();
  if (stage >= 0 && stage < static_cast<int>(enemyFeature->stagesList.size())) {
    if (EnemyStageRefs* refs = enemyFeature->stagesList[static_cast<size_t>(stage)].get()) {
      for (auto& ref : refs->enemies) {
        EnemyRefs* enemy = ref.get();
        if (!enemy || !enemy->isAlive()) continue;
        ++aliveEnemiesCount;
        // The sum points toward the middle of the group, and its length is irrelevant because only
        // the yaw is used. Enemies at offsets (-3, 0, 10) and (5, 0, 10) add up to (2, 0, 20), a
        // yaw of about 5.7 degrees.
        lookDir += enemy->transform().position() - playerPos;
      }
    }
  }
  BossRefs* boss = bossFeature ? bossFeature->boss.get() : nullptr;
  if (boss && boss->isMove) {
    ++aliveEnemiesCount;
    lookDir += boss->transform().position() - playerPos;
  }
  // With no target lookDir is zero, which would read as yaw 0 and turn the player toward +Z.
  if (aliveEnemiesCount == 0 || !player->isActiveRotate) return;
  RotateToYaw(lookDir, 3.0f);
}
