/*
 * Turns a dragon-spawn event from EnvFeature into one coroutine that flies a dragon to the struck
 * part, takes the enemy's chest and carries it away. SpawnDragon checks the enemy, marks it as
 * taken, then places and aims the dragon; DragonMove runs the timed steps. Waits and tweens run
 * side by side, so their durations must be changed together. Anything held across a wait is a Ref
 * and is tested again afterwards, since the level may have changed meanwhile.
 */
#include "game/env/DragonLogic.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/RandomHelper.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/env/DragonRefs.h"

namespace {

// Prefers the rigidbody's transform, which need not belong to the part's own object, and falls
// back to the part when it has no body.
glm::vec3 PartPosition(RagdollPartRefs* part) {
  if (engine::Rigidbody* rb = part->Rigidbody.get()) return rb->transform().position();
  return part->transform().position();
}

}  // namespace

void DragonLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  levelFeature = s->Find<LevelFeature>();
  playerFeature = s->Find<PlayerFeature>();
}

void DragonLogic::OnEnable() {
  // The flag keeps a second enable from subscribing twice, which would send two dragons for one
  // arrow. It stays false while a feature is missing, so a later enable can try again.
  if (subscribed_ || !envFeature || !levelFeature) return;
  subscribed_ = true;
  envFeature->OnDragonSpawn.Subscribe(this, [this](EnemyRefs* e, RagdollPartRefs* p) { SpawnDragon(e, p); });
  levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

void DragonLogic::SpawnDragon(EnemyRefs* Enemy, RagdollPartRefs* Part) {
  // An enemy at 1 point is refused, which includes one already claimed by an earlier dragon.
  if (!Enemy || !Part || Enemy->healthPoints < 2) return;
  const EnvSettings* s = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!s || !level || !player) return;
  Enemy->healthPoints = 1;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(s->DragonPrefab);
  if (!tmpl) return;
  engine::SceneObject* object = scene()->Instantiate(*tmpl, level->gameObject());
  DragonRefs* dragon = object->GetComponent<DragonRefs>();
  if (!dragon) {
    engine::Log::Error("DRAGON: template '" + s->DragonPrefab + "' has no DragonRefs");
    scene()->Destroy(object);
    return;
  }
  if (dragon->MeshRenderer && !dragon->DragonColors.empty())
    dragon->MeshRenderer->SetSharedMaterial(RandomHelper::RandomElement(dragon->DragonColors));
  const engine::Transform& p = player->transform();
  const int k = RandomHelper::Random(-1, 2);  // -1, 0 or 1
  // Starts 10 units above the player; k = -1 puts it 10 units to the player's left, 0 straight
  // overhead. The position must be set before the rotation, which is aimed from it.
  object->transform().SetPosition(p.position() + glm::vec3(0.0f, 10.0f, 0.0f) +
                                  p.right() * (10.0f * static_cast<float>(k)));
  object->transform().SetRotation(
      engine::Transform::LookRotation(PartPosition(Part) - object->transform().position(), glm::vec3(0, 1, 0)));
  StartCoroutine(DragonMove(dragon, Enemy, Part));
}

engine::Routine DragonLogic::DragonMove(engine::Ref<DragonRefs> dragon, engine::Ref<EnemyRefs> enemy,
                                        engine::Ref<RagdollPartRefs> CatchPart) {
  if (!dragon || !CatchPart) co_return;
  engine::Transform* t = &dragon->transform();
  // With the default 0.8 this move would last 1.6 s, but it is cut off after 0.4 s. The second
  // move takes another 0.4 s, so the dragon arrives 0.8 s after the start.
  engine::Tweens::Move(*t, PartPosition(CatchPart.get()), MoveToDuration * 2.0f);
  co_await engine::WaitForSeconds(MoveToDuration * 0.5f);

  if (!dragon || !CatchPart) co_return;
  t = &dragon->transform();
  // The slow move is still running here; left alive, it would compete with the new one for the
  // same position. The new move reads the part's position again because the body may have shifted.
  engine::Tweens::Kill(t);
  engine::Tweens::Move(*t, PartPosition(CatchPart.get()), 0.4f);
  co_await engine::WaitForSeconds(0.4f);

  EnemyRefs* e = enemy.get();
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!dragon || !CatchPart || !e || !player) co_return;
  t = &dragon->transform();
  engine::Ref<RagdollPartRefs> chest;
  if (Ragdoll* ragdoll = e->ragdoll.get())
    for (auto& part : ragdoll->Parts)
      if (part && part->PartType == RagdollPartType::Chest) {
        chest = part;
        break;
      }
  // Kinematic, so that physics does not pull against the tween that carries the chest.
  if (chest && chest->Rigidbody) chest->Rigidbody->SetKinematic(true);
  if (engine::Animator* a = dragon->Animator.get()) a->SetTrigger("Catch");
  const engine::Transform& p = player->transform();
  const glm::vec3 exit = PartPosition(CatchPart.get()) + p.forward() * 20.0f +
                         p.right() * (10.0f * engine::Random::Range(-1.0f, 1.0f)) + glm::vec3(0.0f, 13.0f, 0.0f);
  engine::Ref<engine::Transform> leg = dragon->CatchLeg;
  // This tween goes on long after the routine's last wait, so its callback holds Refs and tests
  // both. Each update aims the chest at the claw's current position, and it trails slightly
  // behind.
  engine::Tweens::Move(*t, exit, MoveOutDuration).OnUpdate([chest, leg] {
    if (chest && leg) engine::Tweens::Move(chest->transform(), leg->position(), 0.2f);
  });
  co_await engine::WaitForSeconds(0.3f);

  if (!dragon) co_return;
  t = &dragon->transform();
  engine::Tweens::Rotate(*t, engine::Transform::LookRotation(exit, glm::vec3(0, 1, 0)), MoveOutDuration * 0.25f);
  if (!(e = enemy.get())) co_return;
  // Health must reach 0 before the event goes out, so that handlers find the enemy dead. The zero
  // vector gives the body no push.
  e->healthPoints = 0;
  enemyFeature->OnGetDamage.Raise(e, glm::vec3(0.0f));
  // The death check lets the whole body go limp; the chest stays in the claw, so the dragon
  // carries the body off rather than dropping it.
  if (chest && chest->Rigidbody) chest->Rigidbody->SetKinematic(true);
}
