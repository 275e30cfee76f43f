/*
 * Turns an arrow's trigger contact into its outcome. The bow's OnSubscribeArrow channel hands over
 * an arrow, a handler is hung on that arrow's collision catcher, and a contact then runs
 * CollisionReaction, which sorts the hit object by layer and the arrow by kind. Except when the
 * arrow flies on through the sky, it is taken off arrowFeature's active list. ArrowMoveLogic moves
 * only what is on that list, so leaving it is what ends the flight.
 */
#include "game/weapon/ArrowCollisisonLogic.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/env/EnvSettings.h"
#include "game/weapon/ArrowHasSkyReaction.h"
#include "game/weapon/ArrowRefs.h"

void ArrowCollisisonLogic::Awake() {
  engine::Scene* s = scene();
  bowFeature = s->Find<BowFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
}

void ArrowCollisisonLogic::OnEnable() {
  // There is no unsubscribe, so the flag keeps a second enable from adding a second handler, which
  // would hook an arrow up twice. It is set only once bowFeature is known, so a later enable can
  // still subscribe.
  if (subscribed_ || !bowFeature) return;
  subscribed_ = true;
  bowFeature->OnSubscribeArrow.Subscribe(this, [this](ArrowRefs* arrow) { SubscribeArrowToReaction(arrow); });
}

void ArrowCollisisonLogic::SubscribeArrowToReaction(ArrowRefs* arrow) {
  if (!arrow || !arrow->collisionCatcher) return;
  // The handler holds a Ref, not the raw pointer: it may be called after the arrow is gone, and
  // then ref.get() gives null and nothing runs.
  engine::Ref<ArrowRefs> ref(arrow);
  arrow->collisionCatcher->AddTriggerEnter(this, [this, ref](engine::Collider* c) {
    if (ArrowRefs* a = ref.get()) CollisionReaction(c, a);
  });
}

void ArrowCollisisonLogic::LeaveActiveList(ArrowRefs* arrow) {
  // Removes whichever entries point to this arrow and does nothing when there are none.
  auto& list = arrowFeature->activeArrowsList;
  list.erase(std::remove_if(list.begin(), list.end(), [arrow](const auto& r) { return r.get() == arrow; }), list.end());
}

void ArrowCollisisonLogic::Stick(ArrowRefs* arrow, engine::Collider* to) {
  arrow->gameObject()->SetParent(to->gameObject(), true);
}

void ArrowCollisisonLogic::PlayCollisionEffect(ArrowRefs* arrow) {
  // This test has to come before the random pick: with an empty list there is no valid index.
  if (arrow->collisionEffect.empty()) return;
  const int i = engine::Random::Range(0, static_cast<int>(arrow->collisionEffect.size()));
  if (engine::ParticleSystem* fx = arrow->collisionEffect[static_cast<size_t>(i)].get()) fx->Play();
}

void ArrowCollisisonLogic::PlayHeadEffect(ArrowRefs* arrow) {
  if (engine::ParticleSystem* fx = arrow->headEffect.get()) fx->Play();
}

void ArrowCollisisonLogic::CollisionReaction(engine::Collider* enterCollider, ArrowRefs* arrow) {
  if (!enterCollider || !arrow) return;
  if (engine::Collider* own = arrow->colisionCollider.get()) own->SetEnabled(false);

  // Missing settings give null here and turn the flags taken from them false. With no EnvSettings,
  // for example, a Fire arrow entering the ground merely sticks.
  const EnvSettings* env = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  const EnemySettings* enemy = enemyFeature && enemyFeature->Settings ? enemyFeature->Settings.get() : nullptr;
  const int layer = enterCollider->gameObject()->layer();
  auto on = [layer](uint32_t mask) { return engine::LayerMask::IsOnLayer(layer, mask); };
  const bool sky = env && on(env->SkyLayer);
  const bool tornado = env && on(env->TornadoLayer);
  const bool ground = env && on(env->GroundLayer);
  const bool ragdoll = enemy && on(enemy->RagdollLayer);
  // A ragdoll collider without RagdollPartRefs counts as a body hit, not a head hit.
  const RagdollPartRefs* part = ragdoll ? enterCollider->gameObject()->GetComponent<RagdollPartRefs>() : nullptr;
  const bool head = part && part->PartType == RagdollPartType::Head;
  const EnumArrowType type = arrow->Type;

  // The Tornado kind ignores the skill flag. Hitting a chest, it sticks, plays a random collision
  // effect and raises OnTornadoSpawn with that collider; hitting a head, it plays the head effect
  // and raises nothing.
  if (type == EnumArrowType::Tornado) {
    if (sky) return;  // flies on, able to hit nothing else
    LeaveActiveList(arrow);
    if (tornado) {
      arrow->gameObject()->SetActive(false);
      return;
    }
    Stick(arrow, enterCollider);
    if (head) {
      PlayHeadEffect(arrow);
      return;
    }
    PlayCollisionEffect(arrow);
    if (envFeature->OnTornadoSpawn.HasHandlers()) envFeature->OnTornadoSpawn.Raise(enterCollider, arrow);
    return;
  }

  // Should a layer lie in several masks, the order of these tests decides: ragdoll, then tornado,
  // then sky.
  if (ragdoll) {
    LeaveActiveList(arrow);
    Stick(arrow, enterCollider);
    if (head && type != EnumArrowType::Dragon)
      PlayHeadEffect(arrow);
    else
      PlayCollisionEffect(arrow);
    return;
  }
  if (tornado) {
    LeaveActiveList(arrow);
    arrow->gameObject()->SetActive(false);
    return;
  }
  if (sky) {
    if (!ArrowHasSkyReaction(*arrow)) return;  // flies on, able to hit nothing else
    LeaveActiveList(arrow);
    arrow->gameObject()->SetActive(false);
    return;
  }
  // Read before Stick re-parents the arrow, so the channels below get the place of the contact.
  const glm::vec3 position = arrow->transform().position();
  LeaveActiveList(arrow);
  Stick(arrow, enterCollider);
  // A true ground flag implies that envFeature exists, which the two raises below rely on.
  if (!ground || !arrow->isFirstSkillActive) return;
  if (type == EnumArrowType::Ice && envFeature->OnIceSpikesSpawn.HasHandlers())
    envFeature->OnIceSpikesSpawn.Raise(position);
  if (type == EnumArrowType::Fire && envFeature->OnMeteorSpawn.HasHandlers()) envFeature->OnMeteorSpawn.Raise(position);
}
