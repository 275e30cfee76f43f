/*
 * Wires each enemy's trigger to the attack on the player, and answers arrow and tornado events by
 * dropping bodies as ragdolls. Both knock-backs first bounce the parts and then, for a living
 * enemy, go through KnockDown, which sets the enemy's wakeUpTimer. That timer is the shared state:
 * TryToWakeUp counts it down before the get-up, while a new knock-down or a tornado sets it anew
 * and so keeps the body on the ground. The start of the next level's spawn stops all these
 * routines.
 */
#include "game/enemy/EnemyCollideReactionLogic.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/env/TornadoRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/PlayerRefs.h"

void EnemyCollideReactionLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  audioFeature = s->Find<AudioFeature>();
  if (enemyFeature) {
    enemyFeature->OnEnemyInit.Subscribe(this, [this] { SubsctibeEnemies(); });
    enemyFeature->OnEnemySpawned.Subscribe(this, [this](EnemyRefs* e) { SubsctibeEnemy(e); });
    enemyFeature->OnArrowKinematicReaction.Subscribe(
        this, [this](EnemyRefs* e, RagdollPartRefs* part, glm::vec3 direction, bool afterWakeUp) {
          ArrowKinematicReaction(e, part, direction, afterWakeUp);
        });
    enemyFeature->OnTornadoTossReaction.Subscribe(this, [this](EnemyRefs* e, TornadoRefs* t) {
      StartCoroutine(TornadoToss(engine::Ref<EnemyRefs>(e), engine::Ref<TornadoRefs>(t)));
    });
  }
  if (levelFeature) levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

void EnemyCollideReactionLogic::SubsctibeEnemies() {
  for (auto& stage : enemyFeature->stagesList) {
    if (!stage) continue;
    for (auto& e : stage->enemies)
      if (e) SubsctibeEnemy(e.get());
  }
}

void EnemyCollideReactionLogic::SubsctibeEnemy(EnemyRefs* enemy) {
  if (!enemy) return;
  // A pose list ready for its get-up, made as the level is built rather than at the first
  // knock-down of the fight (lists come back when their routine ends, so a few dozen serve).
  if (sparePoseLists_.size() + lentPoseLists_ < kPreparedPoseLists && enemy->ragdoll) {
    // Lent lists count toward the limit as well: with 40 spare and 8 in use, a newly spawned enemy
    // adds none.
    sparePoseLists_.emplace_back();
    sparePoseLists_.back().reserve(enemy->ragdoll->Parts.size());
  }
  if (!enemy->collisionCatcher) return;
  engine::Ref<EnemyRefs> ref(enemy);
  enemy->collisionCatcher->AddTriggerEnter(this, [this, ref](engine::Collider* other) {
    if (EnemyRefs* e = ref.get()) TryAttack(other, e);
  });
}

void EnemyCollideReactionLogic::TryAttack(engine::Collider* collider, EnemyRefs* enemy) {
  // The trigger reports whatever enters it; only an object that itself carries PlayerRefs counts
  // as the player.
  if (!enemy->isAlive() || !collider || !collider->gameObject()->GetComponent<PlayerRefs>()) return;
  if (enemyFeature->isPlayerCaught) return;  // another one's attack is already playing out
  if (audioFeature) audioFeature->PlaySound(EnumSound::PlayerDead);
  if (enemy->animator) enemy->animator->SetTrigger(enemyFeature->Attack);
  if (enemyFeature->OnStopEnemies.HasHandlers()) enemyFeature->OnStopEnemies.Raise();
  // The attack is shown before the run fails: PlayerCaughtLogic sets LevelFailed when it has
  // played out. Without that component the run fails at once.
  if (enemyFeature->OnPlayerCaught.HasHandlers())
    enemyFeature->OnPlayerCaught.Raise(enemy->gameObject());
  else
    levelFeature->ChangeState(EnumLevelState::LevelFailed);
}

void EnemyCollideReactionLogic::BounceParts(EnemyRefs* enemy) {
  Ragdoll* ragdoll = enemy->ragdoll.get();
  if (!ragdoll) return;
  for (auto& ref : ragdoll->Parts) {
    RagdollPartRefs* part = ref.get();
    if (!part) continue;
    // A get-up or tornado tween still running would go on placing the part and fight the physics.
    engine::Tweens::Kill(&part->transform());
    // Kinematic parts ignore the push; only a body that is down or dead bounces.
    if (part->Rigidbody && !part->Rigidbody->isKinematic())
      part->Rigidbody->AddForce(glm::vec3(0.0f, 2.0f, 0.0f), engine::ForceMode::VelocityChange);
  }
}

// The time replaces what was left instead of adding to it, and a routine already counting simply
// picks up the new value. With 1 s left, a knock-down of 3 s makes it 3, not 4.
void EnemyCollideReactionLogic::KnockDown(EnemyRefs* enemy, float wakeUpTime, bool startWakeUp) {
  enemy->isMove = false;
  if (enemy->ragdoll) enemy->ragdoll->ActivateRagdoll();
  enemy->wakeUpTimer = wakeUpTime;
  if (startWakeUp && !enemy->wakeUpCoroutine.IsRunning())
    enemy->wakeUpCoroutine = StartCoroutine(TryToWakeUp(engine::Ref<EnemyRefs>(enemy)));
}

void EnemyCollideReactionLogic::ArrowKinematicReaction(EnemyRefs* enemy, RagdollPartRefs* hitPart,
                                                       glm::vec3 ForceDirection, bool isAfterWakeUp) {
  if (!enemy) return;
  BounceParts(enemy);
  const bool alive = enemy->isAlive();
  const float wakeUpDelay = enemyFeature->Settings ? enemyFeature->Settings->WakeUpDelay : 3.0f;
  // Done before the push below, which a part that is still kinematic would ignore.
  if (alive) KnockDown(enemy, wakeUpDelay, isAfterWakeUp);
  if (!hitPart || !hitPart->Rigidbody) return;
  // A survivor that is to get up again is pushed lightly, others hard, and parts lighter than the
  // chest take more: a head gets 4 * 3.5 = 14 on such a survivor and 20 * 3.5 = 70 on a dead
  // enemy, the chest 4 or 20.
  float m = alive && isAfterWakeUp ? 4.0f : 20.0f;
  if (hitPart->PartType != RagdollPartType::Chest) m *= 3.5f;
  hitPart->Rigidbody->AddForce(ForceDirection * m, engine::ForceMode::VelocityChange);
}

// Takes over a spare list with its reserved room. With none left the lease starts from an empty
// vector, which joins the spares when it is given back.
EnemyCollideReactionLogic::PoseListLease::PoseListLease(EnemyCollideReactionLogic* logic) : owner(logic) {
  if (!logic) return;
  ++logic->lentPoseLists_;
  if (!logic->sparePoseLists_.empty()) {
    poses = std::move(logic->sparePoseLists_.back());
    logic->sparePoseLists_.pop_back();
  }
}

// Runs when the routine's frame is destroyed, so a stopped routine returns its list too. The Ref
// covers the case that the component went first.
EnemyCollideReactionLogic::PoseListLease::~PoseListLease() {
  poses.clear();
  if (EnemyCollideReactionLogic* logic = owner.get()) {
    --logic->lentPoseLists_;
    logic->sparePoseLists_.push_back(std::move(poses));
  }
}

engine::Routine EnemyCollideReactionLogic::TryToWakeUp(engine::Ref<EnemyRefs> enemy) {
  if (!enemy || !enemy->ragdoll) co_return;
  PoseListLease lease(this);
  for (auto& ref : enemy->ragdoll->Parts)
    if (RagdollPartRefs* p = ref.get())
      lease.poses.push_back({ref, p->transform().localPosition(), p->transform().localEulerAngles()});

  // The timer is checked in steps of 0.2 s, so the wait rounds up: 0.5 s takes three steps, 0.6 s
  // in all. It is read afresh each time, which lets others prolong it.
  while (enemy && enemy->wakeUpTimer > 0.0f) {
    co_await engine::WaitForSeconds(0.2f);
    if (enemy) enemy->wakeUpTimer -= 0.2f;
  }
  EnemyRefs* e = enemy.get();
  if (!e) co_return;
  // Cleared before the get-up begins, so that a knock-down during it sees no running routine and
  // starts a new one.
  e->wakeUpCoroutine = {};
  if (!e->isAlive() || e->burnCoroutine.IsRunning()) co_return;
  Ragdoll* ragdoll = e->ragdoll.get();
  if (!ragdoll) co_return;
  ragdoll->DeActivateRagdollRigidbodies();
  if (ragdoll->MainCollider) {
    // The trigger is back from the start of the get-up, so an enemy still rising can already catch
    // the player.
    ragdoll->MainCollider->SetEnabled(true);
    ragdoll->MainCollider->isTrigger = true;
  }
  const float duration = enemyFeature->Settings ? enemyFeature->Settings->WakeUpDuration : 1.0f;
  for (const KnockDownPose& pose : lease.poses) {
    RagdollPartRefs* p = pose.part.get();
    if (!p) continue;
    engine::Tweens::LocalMove(p->transform(), pose.position, duration);
    engine::Tweens::LocalRotate(p->transform(), engine::Transform::Euler(pose.euler), duration * 0.5f);
  }
  co_await engine::WaitForSeconds(duration);
  e = enemy.get();
  // A timer above zero means the enemy was knocked down again while rising; the newer knock-down
  // now decides when it stands.
  if (!e || !e->isAlive() || e->wakeUpTimer > 0.0f) co_return;
  // Switched on only after the pose tweens had their time, since a running animator would write
  // the same bones.
  if (e->ragdoll && e->ragdoll->Animator) e->ragdoll->Animator->SetEnabled(true);
  // The animator's Move flag outlasts the knock-down and tells whether the enemy was walking; one
  // that stood still stays standing.
  if (e->animator && e->animator->GetBool(enemyFeature->Move)) e->isMove = true;
}

engine::Routine EnemyCollideReactionLogic::TornadoToss(engine::Ref<EnemyRefs> enemy, engine::Ref<TornadoRefs> tornado) {
  EnemyRefs* e = enemy.get();
  if (!e || !tornado) co_return;
  BounceParts(e);
  if (e->isAlive()) KnockDown(e, tornado->AliveTimer, true);
  // While this is set, EnemyGetDamageLogic ignores arrows that hit the enemy.
  e->isOnTornado = true;
  engine::Ref<RagdollPartRefs> chest;
  if (e->ragdoll)
    for (auto& ref : e->ragdoll->Parts)
      if (ref && ref->PartType == RagdollPartType::Chest) {
        chest = ref;
        break;
      }
  const float wakeUpDelay = enemyFeature->Settings ? enemyFeature->Settings->WakeUpDelay : 3.0f;
  while (true) {
    e = enemy.get();
    if (!e) co_return;
    TornadoRefs* t = tornado.get();
    if (!t || t->AliveTimer < 0.0f) {
      e->isOnTornado = false;
      co_return;
    }
    if (RagdollPartRefs* c = chest.get()) {
      const glm::vec3 hold =
          t->TornadoCollider ? t->TornadoCollider->transform().position() : t->transform().position();
      // Each move lasts 0.5 s but a new one is issued every 0.3 s, so the chest keeps trailing a
      // tornado that travels.
      engine::Tweens::Move(c->transform(), hold, 0.5f);
      engine::Tweens::LocalRotate(
          c->transform(), engine::Transform::Euler(c->transform().eulerAngles() + glm::vec3(0.0f, 1.0f, 0.0f)), 0.3f)
          .SetEase(engine::Ease::Linear);
    }
    // Renewed on every pass, so the get-up cannot come before the tornado ends: with 2 s of
    // tornado left and a delay of 3 s the timer stands at 5.
    e->wakeUpTimer = t->AliveTimer + wakeUpDelay;
    co_await engine::WaitForSeconds(0.3f);
  }
}
