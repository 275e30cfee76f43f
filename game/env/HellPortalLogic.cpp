/*
 * Runs the capture of an enemy by a portal as one coroutine started from EnvFeature's event.
 * PortalActions freezes the ragdoll, places the portal, raises the hand, fastens the chest to it,
 * sinks both and then reports the death. The hand's height is driven by tweens while the coroutine
 * waits beside them, so wait times and tween lengths depend on each other. After each wait the
 * Refs needed next are tested again.
 */
#include "game/env/HellPortalLogic.h"

#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/env/HellPortalRefs.h"

namespace {

// The excepted part keeps whatever state it had; it is not set to the opposite.
void SetPartsKinematic(Ragdoll* ragdoll, bool kinematic, const RagdollPartRefs* except = nullptr) {
  if (!ragdoll) return;
  for (auto& part : ragdoll->Parts)
    if (part && part.get() != except && part->Rigidbody) part->Rigidbody->SetKinematic(kinematic);
}

}  // namespace

void HellPortalLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  levelFeature = s->Find<LevelFeature>();
  playerFeature = s->Find<PlayerFeature>();
}

void HellPortalLogic::OnEnable() {
  // Guards against double subscription when the component is enabled again, yet leaves room for
  // another try if a feature was absent.
  if (subscribed_ || !envFeature || !levelFeature) return;
  subscribed_ = true;
  envFeature->OnHellPortalSpawn.Subscribe(this, [this](EnemyRefs* e) { SpawnPortal(e); });
  levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

void HellPortalLogic::SpawnPortal(EnemyRefs* enemy) {
  if (!enemy || enemy->healthPoints <= 1) return;
  StartCoroutine(PortalActions(enemy));
}

engine::Routine HellPortalLogic::PortalActions(engine::Ref<EnemyRefs> enemy) {
  EnemyRefs* e = enemy.get();
  Ragdoll* ragdoll = e ? e->ragdoll.get() : nullptr;
  // The first part is required because its position later places the portal and sets the hand's
  // height.
  if (!ragdoll || ragdoll->Parts.empty() || !ragdoll->Parts[0]) co_return;
  engine::Ref<Ragdoll> body(ragdoll);
  engine::Ref<RagdollPartRefs> chest;
  // A ragdoll without a chest part is accepted: the portal still plays and the enemy still dies,
  // but nothing is attached to the hand.
  for (auto& part : ragdoll->Parts)
    if (part && part->PartType == RagdollPartType::Chest) {
      chest = part;
      break;
    }
  co_await engine::WaitForSeconds(0.3f);

  const EnvSettings* s = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!(e = enemy.get()) || !body || !s || !level || !player) co_return;
  e->healthPoints = 1;
  SetPartsKinematic(body.get(), true);
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(s->HellPortalPrefab);
  if (!tmpl) co_return;
  const glm::vec3 first = body->Parts[0]->transform().position();
  // The portal opens 0.8 units to the player's right of the first part, at height 0 whatever the
  // body's height.
  const glm::vec3 side = first + player->transform().right() * 0.8f;
  engine::SceneObject* object =
      scene()->Instantiate(*tmpl, level->gameObject(), glm::vec3(side.x, 0.0f, side.z), player->transform().rotation());
  HellPortalRefs* portal = object->GetComponent<HellPortalRefs>();
  if (!portal || !portal->HandTransform || !portal->EnemyCatchTransform) {
    engine::Log::Error("HELL PORTAL: template '" + s->HellPortalPrefab + "' lacks its hand");
    co_return;
  }
  engine::Ref<HellPortalRefs> portalRef(portal);
  co_await engine::WaitForSeconds(0.3f);

  if (!portalRef || !body) co_return;
  engine::Transform& hand = *portal->HandTransform;
  // The hand rises to 2 units above the first part: a part at height 0.5 gives 2.5.
  const float handTop = body->Parts[0]->transform().position().y + 2.0f;
  engine::Ref<engine::Transform> handRef(&hand);
  // Both accessors test the Ref because the tween may still call them once the hand is gone.
  auto getY = [handRef] { return handRef ? handRef->position().y : 0.0f; };
  auto setY = [handRef](float y) {
    if (!handRef) return;
    glm::vec3 p = handRef->position();
    p.y = y;
    handRef->SetPosition(p);
  };
  engine::Tweens::To<float>(getY, setY, handTop, MoveUpDuration).SetTarget(&hand);
  co_await engine::WaitForSeconds(MoveUpDuration);

  if (!portalRef || !body) co_return;
  if (engine::Animator* a = portal->HandAnimator.get()) a->SetTrigger("Catch");
  // Frees the limbs to hang from the chest, which stays kinematic so the tweens alone move it.
  SetPartsKinematic(body.get(), false, chest.get());
  engine::Ref<engine::Transform> grip = portal->EnemyCatchTransform;
  if (chest) engine::Tweens::Move(chest->transform(), grip->position(), 0.4f);
  co_await engine::WaitForSeconds(0.4f);

  if (!portalRef) co_return;
  // The chest is set onto the grip at each update, so it follows the hand down without lag.
  engine::Tweens::To<float>(getY, setY, -3.0f, MoveDowDuration)
      .SetEase(engine::Ease::OutQuad)
      .SetTarget(handRef.get())
      .OnUpdate([chest, grip] {
        if (chest && grip) chest->transform().SetPosition(grip->position());
      });
  // Shorter than the default 1.4 s descent, but OutQuad is fast at first: after 1.0 s about 92% of
  // the way is done, so a hand starting at 2.5 is near -2.5 when the enemy dies.
  co_await engine::WaitForSeconds(1.0f);

  if (portalRef)
    if (engine::ParticleSystem* fx = portalRef->PortalEffect.get())
      engine::Tweens::Scale(fx->transform(), glm::vec3(0.0f), 0.5f);
  if (!(e = enemy.get())) co_return;
  e->healthPoints = 0;
  enemyFeature->OnGetDamage.Raise(e, glm::vec3(0.0f));
  // The body has gone under the ground; once the portal has closed nothing of it stays in play
  // (its limbs would fall on below the level for as long as the level lasts).
  co_await engine::WaitForSeconds(0.5f);
  // Found again after the wait, and switched off only if the damage event really left it dead.
  if ((e = enemy.get()) && !e->isAlive()) e->gameObject()->SetActive(false);
}
