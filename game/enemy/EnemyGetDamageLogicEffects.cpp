// The elemental status effects of EnemyGetDamageLogic: freeze, shatter, freeze to death, burn,
// shock and holy. All waits and tweens are in scaled game time.
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/RandomHelper.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/EnemyGetDamageLogic.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/weapon/FreezeEffectRefs.h"

namespace {

void TweenAnimatorSpeed(engine::Animator* animator, float to, float duration) {
  if (!animator) return;
  engine::Ref<engine::Animator> a(animator);
  engine::Tweens::To<float>([a] { return a ? a->speed : 0.0f; },
                            [a](float v) {
                              if (engine::Animator* x = a.get()) x->speed = v;
                            },
                            to, duration)
      .SetTarget(animator);
}

void TweenIceLevel(engine::MeshRenderer* skin, float to, float duration) {
  if (!skin || !skin->material()) return;
  engine::Ref<engine::MeshRenderer> r(skin);
  engine::Tweens::To<float>([r] { return r && r->material() ? r->material()->GetFloat("ice_level") : 0.0f; },
                            [r](float v) {
                              if (r && r->material()) r->material()->SetFloat("ice_level", v);
                            },
                            to, duration)
      .SetTarget(skin);
}

}  // namespace

void EnemyGetDamageLogic::Freeze(EnemyRefs* enemy, bool isGenereteIceFragments) {
  PlaySound(EnumSound::IceDamage);
  if (!enemy || enemy->isFreeze) return;
  enemy->healthPoints = 1;
  if (enemyFeature->Settings) SetSkinMaterial(enemy, enemyFeature->Settings->freezeMaterial);
  TweenIceLevel(enemy->skin.get(), 1.0f, 2.0f);
  TweenAnimatorSpeed(enemy->animator.get(), 0.0f, 1.0f);
  enemy->isFreeze = true;
  if (enemy->burnEffect) enemy->burnEffect->SetActive(false);
  if (isGenereteIceFragments && enemy->freezeEffect) {
    enemy->freezeEffect->gameObject()->SetActive(true);
    if (engine::SceneObject* ice = enemy->freezeEffect->ice.get())
      engine::Tweens::Scale(ice->transform(), glm::vec3(1.0f), 0.3f);
  }
}

void EnemyGetDamageLogic::FreezeDead(EnemyRefs* enemy, bool isHideEnemy) {
  if (!enemy) return;
  if (FreezeEffectRefs* fx = enemy->freezeEffect.get()) {
    fx->gameObject()->SetActive(false);
    if (engine::SceneObject* pieces = fx->icePieces.get()) {
      // The shards stay where the ice broke when the body goes.
      pieces->SetParent(LevelRoot(), true);
      pieces->SetActive(true);
    }
  }
  if (!isHideEnemy) return;
  const EnemySettings* s = enemyFeature->Settings.get();
  if (engine::SceneObject* tmpl = s ? engine::Assets::GetTemplate(s->FrezeSkin) : nullptr)
    if (!TakeSpareFrozenSkin(*tmpl, enemy->gameObject())) scene()->Instantiate(*tmpl, enemy->gameObject());
  if (enemy->skin) enemy->skin->gameObject()->SetActive(false);
  engine::Ref<Ragdoll> ragdoll = enemy->ragdoll;
  DelayedCallUtil::DelayedCall(
      this, 2.0f * engine::Time::fixedDeltaTime,
      [ragdoll] {
        if (Ragdoll* r = ragdoll.get()) r->gameObject()->SetActive(false);
      },
      false);
  PlaySound(EnumSound::IceExplode);
  if (vibroFeature) vibroFeature->OnVibrateHard.Raise();
}

engine::Routine EnemyGetDamageLogic::FireFreezedDead(engine::Ref<EnemyRefs> enemy) {
  if (!enemy) co_return;
  if (!enemy->isFreeze) {
    Freeze(enemy.get(), true);
    co_await engine::WaitForSeconds(1.0f);
  }
  EnemyRefs* e = enemy.get();
  if (!e) co_return;
  e->healthPoints = 0;
  GetDamage(e);
}

void EnemyGetDamageLogic::FireHitActions(EnemyRefs* enemy, float delayDeath) {
  if (!enemy) return;
  // A burn already running goes on; only its handle is overwritten.
  enemy->burnCoroutine = StartCoroutine(DelayFireDamage(engine::Ref<EnemyRefs>(enemy), delayDeath));
}

engine::Routine EnemyGetDamageLogic::DelayFireDamage(engine::Ref<EnemyRefs> enemy, float delayDeath) {
  if (!enemy) co_return;
  if (enemy->burnEffect) enemy->burnEffect->SetActive(true);
  co_await engine::WaitForSeconds(delayDeath);
  EnemyRefs* e = enemy.get();
  if (!e) co_return;
  e->burnCoroutine = {};
  if (e->burnEffect) e->burnEffect->SetActive(false);
  e->healthPoints = 0;
  GetDamage(e);
  if (vibroFeature) vibroFeature->OnVibrateLight.Raise();
}

engine::Routine EnemyGetDamageLogic::Shock(engine::Ref<EnemyRefs> enemy, float shockDuration) {
  EnemyRefs* e = enemy.get();
  if (!e) co_return;
  e->healthPoints -= 1;
  if (!e->isAlive()) {
    GetDamage(e);
    co_return;
  }
  if (e->animator) e->animator->speed = 0.0f;
  e->isFreeze = true;
  if (e->shockEffecct) e->shockEffecct->SetActive(true);
  engine::Tweens::ShakeScale(e->transform(), shockDuration, glm::vec3(0.2f), 150, 90.0f, true);
  const bool scrolls = e->type != EnumEnemyType::Ice;
  engine::TweenRef scroll;
  if (scrolls && e->skin && e->skin->material()) {
    engine::Ref<engine::MeshRenderer> r = e->skin;
    scroll = engine::Tweens::To<glm::vec2>(
                 [r] { return r && r->material() ? r->material()->GetTextureOffset() : glm::vec2(0.0f); },
                 [r](glm::vec2 v) {
                   if (r && r->material()) r->material()->SetTextureOffset(v);
                 },
                 glm::vec2(1.0f), shockDuration)
                 .SetTarget(e->skin.get());
  }
  co_await engine::WaitForSeconds(shockDuration);
  e = enemy.get();
  if (!e) co_return;
  // The scroll may not have taken its last step yet this frame; it must not land after the reset.
  scroll.Kill();
  if (scrolls && e->skin && e->skin->material()) e->skin->material()->SetTextureOffset(glm::vec2(0.0f));
  if (e->animator) e->animator->speed = 1.0f;
  e->isFreeze = false;
  if (e->shockEffecct) e->shockEffecct->SetActive(false);
}

void EnemyGetDamageLogic::HolyHitActions(EnemyRefs* enemy, bool isBeem) {
  if (!enemy) return;
  enemy->holyCoroutine = StartCoroutine(HolyEffect(engine::Ref<EnemyRefs>(enemy), isBeem));
}

engine::Routine EnemyGetDamageLogic::HolyEffect(engine::Ref<EnemyRefs> enemy, bool isBeem) {
  co_await engine::WaitForSeconds(0.3f);
  EnemyRefs* e = enemy.get();
  if (!e || !e->ragdoll) co_return;
  Ragdoll* ragdoll = e->ragdoll.get();
  for (auto& p : ragdoll->Parts)
    if (p && p->Rigidbody) p->Rigidbody->SetKinematic(true);
  const bool beam = isBeem || RandomHelper::Random(2) == 0;
  const EnemySettings* s = enemyFeature->Settings.get();
  auto effect = [&](size_t index) {
    if (!s || s->HolyEffects.size() <= index) return;
    if (engine::SceneObject* tmpl = engine::Assets::GetTemplate(s->HolyEffects[index]))
      scene()->Instantiate(*tmpl, e->gameObject());
  };
  if (beam) {
    effect(1);
    PlaySound(EnumSound::HolyBeem);
    co_await engine::WaitForSeconds(1.4f);
    e = enemy.get();
    if (!e) co_return;
    e->healthPoints = 0;
    if (e->collisionCatcher) e->collisionCatcher->SetEnabled(false);
    if (e->ragdoll) {
      // Shrunk to nothing, the body is gone: its parts leave the physics (left in it, limbs of
      // no size never settle and would be simulated to the level's end).
      engine::Ref<Ragdoll> body = e->ragdoll;
      engine::Tweens::Scale(e->ragdoll->transform(), glm::vec3(0.0f), 0.3f).OnComplete([body] {
        if (Ragdoll* r = body.get()) r->gameObject()->SetActive(false);
      });
    }
    GetDamage(e);
    co_return;
  }
  effect(0);
  for (auto& p : ragdoll->Parts)
    if (p && p->Rigidbody && p->PartType != RagdollPartType::Chest) p->Rigidbody->SetKinematic(false);
  PlaySound(EnumSound::HolyRaiseUp);
  co_await engine::WaitForSeconds(0.4f);
  e = enemy.get();
  if (!e || !e->ragdoll) co_return;
  engine::Ref<EnemyRefs> keep = enemy;
  engine::Ref<EnemyFeature> hub = enemyFeature;
  // The lift carries the whole body. The parts it holds still (the chest's) sit below the hips
  // in the skeleton, so they are carried by the hips' swing as well: each frame's placing is a
  // jump, no motion their joints would pass back to the hips (which rise with the body already).
  // Passed on, the two fed each other and the body shot into the sky at hundreds of m/s instead
  // of rising 10 m.
  engine::Ref<Ragdoll> lifted = e->ragdoll;
  engine::Tweens::LocalMove(e->ragdoll->transform(), glm::vec3(0.0f, 10.0f, 0.0f), 2.0f)
      .SetEase(engine::Ease::Linear)
      .OnUpdate([lifted] {
        if (Ragdoll* r = lifted.get())
          for (auto& p : r->Parts)
            if (p && p->PartType == RagdollPartType::Chest && p->Rigidbody) p->Rigidbody->Teleport();
      })
      .OnComplete([keep, hub] {
        EnemyRefs* x = keep.get();
        if (!x || !hub) return;
        x->healthPoints = 0;
        hub->OnGetDamage.Raise(x, glm::vec3(0.0f));
        x->gameObject()->SetActive(false);
      });
}
