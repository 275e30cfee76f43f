/*
 * Plays a timed sequence when an attacker catches the player. The catch event sets isPlayerCaught,
 * locks the shots and starts PlayOut, which moves the attacker into view, waits, raises the hit
 * event, waits again and fails the level. End undoes the flag and the lock, and it runs either at
 * the close of PlayOut or when a level spawn interrupts it.
 */
#include "game/enemy/PlayerCaughtLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/core/UIFeature.h"
#include "game/level/PlayViewRefs.h"

namespace {

constexpr float kDefaultHeight = 1.8f;      // a man's height, for an attacker without a main trigger
constexpr float kViewAngleDegrees = 20.0f;  // below the horizon: the top of the attacker, its feet still in view
constexpr float kMinDistance = 2.2f;

}  // namespace

// The largest of three limits wins. For height 1.8 and eyeHeight 3, the view term is 1.2 /
// tan(20°) + 0.3, about 3.6, which beats 2.34 and 2.2. With the eye at 2 the view term drops to
// about 0.85, so 1.3 times the height decides. An eye below the attacker's top makes the quotient
// negative, and the other two limits still hold.
float PlayerCaughtLogic::ViewDistance(float height, float eyeHeight) {
  const float byView = (eyeHeight - height) / std::tan(glm::radians(kViewAngleDegrees)) + 0.3f;
  return std::max({kMinDistance, height * 1.3f, byView});
}

void PlayerCaughtLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  uiFeature = s->Find<UIFeature>();
  if (enemyFeature)
    enemyFeature->OnPlayerCaught.Subscribe(this, [this](engine::SceneObject* attacker) { PlayerCaught(attacker); });
  if (levelFeature) {
    levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] {
      // The coroutine is stopped before the cleanup, so a PlayOut still waiting can't raise the
      // hit or fail the level that is being spawned.
      StopAllCoroutines();
      End();
    });
  }
}

void PlayerCaughtLogic::PlayerCaught(engine::SceneObject* attacker) {
  if (!attacker || !enemyFeature) return;
  enemyFeature->isPlayerCaught = true;
  SetShotsLocked(true);
  StartCoroutine(PlayOut(engine::Ref<engine::SceneObject>(attacker)));
}

void PlayerCaughtLogic::StepIntoView(engine::SceneObject& attacker) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Transform& t = attacker.transform();
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 feet = t.position();
  glm::vec3 ahead = camera->transform().forward();
  // Dropping the pitch makes the distance a horizontal one, however far the camera looks down.
  ahead.y = 0.0f;
  if (glm::length(ahead) < 1e-4f) ahead = glm::vec3(feet.x - eye.x, 0.0f, feet.z - eye.z);  // looking straight down
  if (glm::length(ahead) < 1e-4f) return;
  ahead = glm::normalize(ahead);
  float height = kDefaultHeight;
  // Only a trigger capsule gives the height, scaled to world size; any other attacker counts as
  // 1.8 tall.
  if (auto* body = attacker.GetComponent<engine::CapsuleCollider>(); body && body->isTrigger)
    height = body->height * t.lossyScale().y;
  const float distance = ViewDistance(height, eye.y - feet.y);
  const glm::vec3 stand{eye.x + ahead.x * distance, feet.y, eye.z + ahead.z * distance};
  // Earlier tweens on this transform are ended first, or they would compete with the move and turn
  // below.
  engine::Tweens::Kill(&t);
  engine::Tweens::Move(t, stand, kStepBackSeconds);
  engine::Tweens::Rotate(t, engine::Transform::LookRotation(-ahead), kStepBackSeconds);
  engine::Trace::Emit("attack",
                      engine::OrderedJson{{"event", "caught"},
                                          {"attacker", attacker.name()},
                                          {"distance", std::round(static_cast<double>(distance) * 100.0) / 100.0}});
}

engine::Routine PlayerCaughtLogic::PlayOut(engine::Ref<engine::SceneObject> attacker) {
  if (attacker) StepIntoView(*attacker);
  co_await engine::WaitForSeconds(kBlowSeconds);
  if (enemyFeature && enemyFeature->OnPlayerHit.HasHandlers()) enemyFeature->OnPlayerHit.Raise();
  co_await engine::WaitForSeconds(kAfterBlowSeconds);
  // The state is read after both waits, 0.87 seconds from the start, so a change made in between
  // is respected.
  const bool running = levelFeature && levelFeature->state == EnumLevelState::Running;
  // Cleaning up before the state change means that whatever reacts to LevelFailed finds the catch
  // flag cleared and the shots restored.
  End();
  if (running) levelFeature->ChangeState(EnumLevelState::LevelFailed);
}

void PlayerCaughtLogic::SetShotsLocked(bool locked) {
  PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr;
  SpriteTapCatcher* area = play ? play->arrowShootArea.get() : nullptr;
  if (!area) return;
  if (locked) {
    // Only shots that were on are turned off (and later back on).
    lockedShots_ = area->enabled();
    if (lockedShots_) area->SetEnabled(false);
  } else if (lockedShots_) {
    // Clearing the flag makes a further unlock do nothing, so End can run when no shots are
    // locked.
    lockedShots_ = false;
    area->SetEnabled(true);
  }
}

void PlayerCaughtLogic::End() {
  if (enemyFeature) enemyFeature->isPlayerCaught = false;
  SetShotsLocked(false);
}
