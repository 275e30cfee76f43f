// The boss's elemental reactions of BossGetDamageLogic: freeze, burn and shock. All waits and
// tweens are in scaled game time.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/BossFeature.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/BossGetDamageLogic.h"
#include "game/enemy/BossRefs.h"
#include "game/weapon/FreezeEffectRefs.h"

namespace {

// The getter and setter hold a Ref rather than the pointer, because the tween outlives this call:
// if the animator is destroyed midway, reads give 0 and writes are dropped.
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

// Fetches the skin's material anew at each step instead of keeping it, so after a material swap
// the tween would write ice_level to the new one. Freeze therefore kills the tween before it puts
// a skin's own material back.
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

// Runs in three phases: ice on for 2 s, the break and the fade for 0.9 s, then the restore.
// isFreeze serves as the lock: a second ice hit within those 2.9 s ends at once, so it cannot
// remember the ice as a skin's own material. BossMoveLogic also holds the boss still while the
// flag is set.
engine::Routine BossGetDamageLogic::Freeze(engine::Ref<BossRefs> boss) {
  BossRefs* b = boss.get();
  if (!b || b->isFreeze) co_return;
  b->isFreeze = true;
  // Each skin's own material comes back after the thaw (the parts of the body differ in colour).
  std::vector<engine::MaterialPtr> remembered;
  remembered.reserve(b->skins.size());
  engine::MaterialPtr ice = MaterialByKey(b->ice_material);
  // A missing skin still gets a null entry, which keeps remembered[i] matched to skins[i] for the
  // restore.
  for (auto& ref : b->skins) {
    engine::MeshRenderer* skin = ref.get();
    remembered.push_back(skin ? skin->sharedMaterial() : nullptr);
    if (!skin) continue;
    // Swapped before the tween starts, so that ice_level is raised on the ice and not on the
    // skin's own material.
    if (ice) skin->SetSharedMaterial(ice);
    TweenIceLevel(skin, 1.0f, 1.0f);
  }
  TweenAnimatorSpeed(b->animator.get(), 0.0f, 1.0f);
  if (FreezeEffectRefs* fx = b->freezeEffect.get()) {
    fx->gameObject()->SetActive(true);
    if (engine::SceneObject* crust = fx->ice.get()) engine::Tweens::Scale(crust->transform(), glm::vec3(1.0f), 0.3f);
  }
  co_await engine::WaitForSeconds(2.0f);

  // The boss may have been destroyed during the wait, so the pointer is fetched again after each
  // co_await.
  b = boss.get();
  if (!b) co_return;
  if (FreezeEffectRefs* fx = b->freezeEffect.get()) {
    fx->gameObject()->SetActive(false);
    if (engine::SceneObject* crust = fx->ice.get()) crust->transform().SetLocalScale(glm::vec3(0.1f));
    if (engine::SceneObject* pieces = fx->icePieces.get()) {
      // The shards stay where the ice broke; a fresh set waits, hidden, for the next freeze.
      pieces->SetParent(LevelRoot(), true);
      pieces->SetActive(true);
      // Copied after the old shards were switched on, so the copy has to be hidden again. The
      // reference then moves to it, and the next thaw breaks the fresh set.
      engine::SceneObject* fresh =
          scene()->Instantiate(*pieces, b->gameObject(), pieces->transform().position(), glm::quat(1, 0, 0, 0));
      fresh->SetActive(false);
      fresh->transform().SetLocalScale(glm::vec3(0.5f));
      fx->icePieces = fresh;
    }
  }
  // A boss that died frozen keeps the dead look; only the ice breaks off it.
  const bool alive = b->isAlive();
  if (alive) {
    for (auto& ref : b->skins) TweenIceLevel(ref.get(), 0.0f, 1.0f);
    TweenAnimatorSpeed(b->animator.get(), 1.0f, 1.0f);
  }
  PlaySound(EnumSound::IceExplode);
  co_await engine::WaitForSeconds(0.9f);

  b = boss.get();
  if (!b) co_return;
  if (b->isAlive()) {
    for (size_t i = 0; i < b->skins.size() && i < remembered.size(); ++i) {
      engine::MeshRenderer* skin = b->skins[i].get();
      if (!skin || !remembered[i]) continue;
      // The fade was started for 1 s but the wait was 0.9 s, so it can still be running here; left
      // alive, it would write its last steps to the restored material.
      engine::Tweens::Kill(skin);
      skin->SetSharedMaterial(remembered[i]);
    }
  }
  b->isFreeze = false;
}

// The burn shows for 2 s first and this routine takes the health only at its end: a boss with 4
// points burns with 4 and then drops to 2.
engine::Routine BossGetDamageLogic::DelayFireDamage(engine::Ref<BossRefs> boss) {
  BossRefs* b = boss.get();
  if (!b) co_return;
  for (auto& fx : b->burnEffects)
    if (fx) fx->SetActive(true);
  co_await engine::WaitForSeconds(2.0f);
  b = boss.get();
  if (!b) co_return;
  for (auto& fx : b->burnEffects)
    if (fx) fx->SetActive(false);
  b->heathPoints -= 2;
  bossFeature->OnBossGetDamage.Raise(b);
}

// The point is lost at once, but for a survivor this routine raises the event at the end of the
// shock: from 4 to 3 it comes after 1.5 s, from 1 to 0 immediately and with no shock shown.
engine::Routine BossGetDamageLogic::Shock(engine::Ref<BossRefs> boss) {
  BossRefs* b = boss.get();
  if (!b) co_return;
  b->heathPoints -= 1;
  PlaySound(EnumSound::ElectroDamage);
  if (!b->isAlive()) {
    VibrateLight();
    bossFeature->OnBossGetDamage.Raise(b);
    co_return;
  }
  constexpr float kShock = 1.5f;
  if (b->animator) b->animator->speed = 0.0f;
  b->isShock = true;
  std::vector<engine::TweenRef> scrolls;
  for (size_t i = 0; i < b->shockEffects.size(); ++i) {
    if (b->shockEffects[i]) b->shockEffects[i]->SetActive(true);
    // An index past the last skin gives null, and then only the effect object is shown.
    engine::MeshRenderer* skin = i < b->skins.size() ? b->skins[i].get() : nullptr;
    if (!skin || !skin->material()) continue;
    engine::Ref<engine::MeshRenderer> r(skin);
    scrolls.push_back(engine::Tweens::To<glm::vec2>(
                          [r] { return r && r->material() ? r->material()->GetTextureOffset() : glm::vec2(0.0f); },
                          [r](glm::vec2 v) {
                            if (r && r->material()) r->material()->SetTextureOffset(v);
                          },
                          glm::vec2(1.0f), kShock)
                          .SetTarget(skin));
  }
  engine::Tweens::ShakeScale(b->transform(), kShock, glm::vec3(0.2f), 150, 90.0f, true);
  co_await engine::WaitForSeconds(kShock);
  b = boss.get();
  if (!b) co_return;
  // A scroll may not have taken its last step yet this frame; it must not land after the reset.
  for (engine::TweenRef& t : scrolls) t.Kill();
  if (b->animator) b->animator->speed = 1.0f;
  b->isShock = false;
  for (size_t i = 0; i < b->shockEffects.size(); ++i) {
    if (b->shockEffects[i]) b->shockEffects[i]->SetActive(false);
    engine::MeshRenderer* skin = i < b->skins.size() ? b->skins[i].get() : nullptr;
    if (skin && skin->material()) skin->material()->SetTextureOffset(glm::vec2(0.0f));
  }
  bossFeature->OnBossGetDamage.Raise(b);
}
