/*
 * Turns arrow and meteor hits on the boss's body parts into lost health and shows the outcome.
 * OnBossInit hooks the parts, PartCollision sorts the hits by layer, and the hit code lowers
 * heathPoints before raising OnBossGetDamage. Its handler, UpdateAliveStatus, then moves the bar,
 * pops up the loss and carries out the death. KillBoss is a separate way out that bypasses that
 * event.
 */
#include "game/enemy/BossGetDamageLogic.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/BossHealthBar.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyTextRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"

void BossGetDamageLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  bossFeature = s->Find<BossFeature>();
  vibroFeature = s->Find<VibroFeature>();
  audioFeature = s->Find<AudioFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  levelFeature = s->Find<LevelFeature>();
  if (BossFeature* b = bossFeature.get()) {
    b->OnBossInit.Subscribe(this, [this] { SubscribePartsCatcher(); });
    b->OnBossGetDamage.Subscribe(this, [this](BossRefs* boss) { UpdateAliveStatus(boss); });
    b->OnShockBoss.Subscribe(this, [this](BossRefs* boss) { StartCoroutine(Shock(engine::Ref<BossRefs>(boss))); });
    b->OnKillBoss.Subscribe(this, [this] { KillBoss(); });
  }
  // Burning, freezing and shock run as coroutines of this component, so they are cut off here
  // before they can carry over into the next level.
  if (LevelFeature* l = levelFeature.get()) l->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

// ---- wiring ----

void BossGetDamageLogic::SubscribePartsCatcher() {
  BossRefs* boss = bossFeature->boss.get();
  if (!boss) return;
  engine::Ref<BossRefs> bossRef(boss);
  for (auto& partRef : boss->hitParts) {
    RagdollPartRefs* part = partRef.get();
    if (!part || !part->CollisionCatcher) continue;
    // The part and the boss are held through Refs and checked at each hit, because the handler can
    // outlive either of them.
    engine::Ref<RagdollPartRefs> p(part);
    part->CollisionCatcher->AddTriggerEnter(this, [this, bossRef, p](engine::Collider* other) {
      BossRefs* b = bossRef.get();
      RagdollPartRefs* hit = p.get();
      if (b && hit && other) PartCollision(b, hit, other);
    });
  }
}

// ---- hits ----

void BossGetDamageLogic::PartCollision(BossRefs* boss, RagdollPartRefs* hitPart, engine::Collider* hitterCollider) {
  engine::SceneObject* hitter = hitterCollider->gameObject();
  const int layer = hitter->layer();
  if (arrowFeature && arrowFeature->Settings &&
      engine::LayerMask::IsOnLayer(layer, arrowFeature->Settings->ArrowLayer)) {
    if (!boss->isAlive()) return;
    ArrowRefs* arrow = hitter->GetComponent<ArrowRefs>();
    // The collider may sit on a child of the arrow, so the parents are searched as well.
    if (!arrow) arrow = hitter->GetComponentInParent<ArrowRefs>();
    if (arrow) ArrowHit(boss, hitPart, arrow);
    return;
  }
  if (envFeature && envFeature->Settings && engine::LayerMask::IsOnLayer(layer, envFeature->Settings->MeteorLayer)) {
    // A meteor takes one point for each body part whose trigger it enters.
    boss->heathPoints -= 1;
    bossFeature->OnBossGetDamage.Raise(boss);
  }
}

void BossGetDamageLogic::ArrowHit(BossRefs* boss, RagdollPartRefs* hitPart, ArrowRefs* arrow) {
  const EnumArrowType kind = arrow->Type;
  engine::Ref<BossRefs> keep(boss);
  if (hitPart->PartType == RagdollPartType::Head) {
    // A head hit costs 4 points, or 8 with a Holy arrow, and starts no burning, freezing or shock,
    // whatever the arrow's type.
    boss->heathPoints -= kind == EnumArrowType::Holy ? 8 : 4;
    PlaySound(EnumSound::DefaultDamage);
    VibrateHard();
  } else {
    boss->heathPoints -= 1;
    if (kind == EnumArrowType::Default) PlaySound(EnumSound::DefaultDamage);
    // The point is already taken here, so the arrow's effect and its sound come only if the boss
    // survived it.
    if (boss->isAlive()) {
      switch (kind) {
        case EnumArrowType::Fire:
          StartCoroutine(DelayFireDamage(keep));
          PlaySound(EnumSound::FireDamage);
          break;
        case EnumArrowType::Ice:
          StartCoroutine(Freeze(keep));
          PlaySound(EnumSound::IceDamage);
          break;
        case EnumArrowType::Electro:
          // Shock goes through the event that Awake ties to the Shock coroutine, while fire and
          // ice start theirs directly.
          bossFeature->OnShockBoss.Raise(boss);
          PlaySound(EnumSound::ElectroDamage);
          break;
        case EnumArrowType::Magic:
          PlaySound(EnumSound::MagicDamage);
          break;
        case EnumArrowType::Holy:
          // A second point, so a Holy body hit costs 2: a boss with 2 points left passes the test
          // above, drops to 0 here and dies in UpdateAliveStatus.
          boss->heathPoints -= 1;
          PlaySound(EnumSound::HolyDamage);
          break;
        default:
          break;
      }
    } else {
      VibrateLight();
    }
  }
  // Raised once, after all the subtracting, so one hit gives one pop-up with its full loss. The
  // boss is checked again because the handlers raised above could have removed it.
  if (keep) bossFeature->OnBossGetDamage.Raise(boss);
}

// ---- health bar and death ----

void BossGetDamageLogic::UpdateAliveStatus(BossRefs* boss) {
  if (!boss) return;
  if (engine::Trace::enabled())
    engine::Trace::Emit(
        "boss",
        engine::OrderedJson{
            {"event", "hp"}, {"boss", boss->gameObject()->name()}, {"hp", boss->heathPoints}, {"maxHP", boss->maxHP}});
  if (BossHealthBar* bar = boss->HPbar.get()) {
    // The casts keep the division from being done in integers, where 7 of 10 would give 0 instead
    // of 0.7. A maxHP of 0 gives an empty bar.
    const float fraction =
        boss->maxHP > 0 ? static_cast<float>(boss->heathPoints) / static_cast<float>(boss->maxHP) : 0.0f;
    bar->DoFillAmount(fraction, 0.3f);
  }
  // A negative shownHP means no loss has been shown yet, so counting starts at maxHP: with 20
  // points, a first head hit leaves 16 and shows 4. As the new value is clamped at 0, a 4-point
  // hit on a boss with 3 left counts as 3.
  const int before = boss->shownHP < 0 ? boss->maxHP : boss->shownHP;
  const int now = std::max(boss->heathPoints, 0);
  // Stored before ShowDamage, which picks the side of the pop-up from it.
  boss->shownHP = now;
  if (before > now) ShowDamage(boss, before - now);
  if (boss->isAlive()) return;

  boss->isMove = false;
  if (Ragdoll* ragdoll = boss->ragdoll.get()) {
    // The push is set up before the ragdoll starts and points backwards from where the boss faces.
    ragdoll->ForceDirection = -boss->transform().forward();
    ragdoll->ForcePower = 4000.0f;
    ragdoll->ActivateRagdoll();
  }
  engine::MaterialPtr dead = enemyFeature->Settings ? MaterialByKey(enemyFeature->Settings->deadMaterial) : nullptr;
  for (size_t i = 0; i < boss->skins.size(); ++i) {
    if (engine::MeshRenderer* skin = boss->skins[i].get()) {
      // ShowDamage may have just started a flash on this skin; left running, it would go on
      // writing its glow into the material set on the next line.
      engine::Tweens::Kill(skin);
      if (dead) skin->SetSharedMaterial(dead);
    }
    // The effect lists run parallel to skins by index but may be shorter, hence the size checks.
    if (i < boss->burnEffects.size() && boss->burnEffects[i]) boss->burnEffects[i]->SetActive(false);
    if (i < boss->shockEffects.size() && boss->shockEffects[i]) boss->shockEffects[i]->SetActive(false);
  }
  // The emptied bar has said what it had to; it goes once its fill has run out.
  if (BossHealthBar* bar = boss->HPbar.get()) {
    engine::Ref<BossHealthBar> barRef(bar);
    DelayedCallUtil::DelayedCall(
        this, 0.6f,
        [barRef] {
          if (BossHealthBar* b = barRef.get()) b->gameObject()->SetActive(false);
        },
        false);
  }
  enemyFeature->OnDeadEnemy.Raise();
  // The lambda captures this copy rather than the component itself, and checks it when the delay
  // is over.
  engine::Ref<AudioFeature> audio = audioFeature;
  DelayedCallUtil::DelayedCall(
      this, kMusicBackDelay,
      [audio] {
        if (AudioFeature* a = audio.get()) a->OnMusicOn.Raise(true);
      },
      false);
}

// ---- revive ----

void BossGetDamageLogic::KillBoss() {
  BossRefs* boss = bossFeature->boss.get();
  // Works only on a living boss while the player is at the boss stage.
  if (!boss || !boss->isAlive() || !IsBossStage()) return;
  // This is the catcher through which BossAttacLogic learns that the boss has met the player.
  if (boss->collisionCatcher) boss->collisionCatcher->SetEnabled(false);
  // Set without raising OnBossGetDamage, so there is no pop-up, ragdoll or OnDeadEnemy from
  // UpdateAliveStatus; the boss shrinks away instead.
  boss->heathPoints = 0;
  engine::Tweens::Scale(boss->transform(), glm::vec3(0.0f), 0.4f);
}

// ---- pop-up and flash ----

void BossGetDamageLogic::ShowDamage(BossRefs* boss, int lost) {
  // The body flashes white and eases back, so every hit that lands is seen.
  for (auto& ref : boss->skins) {
    engine::MeshRenderer* skin = ref.get();
    engine::Material* m = skin ? skin->material() : nullptr;
    if (!m) continue;
    m->emissionColor = glm::vec3(0.85f);
    engine::Ref<engine::MeshRenderer> r(skin);
    // The skin is the tween's target, which lets UpdateAliveStatus stop the flash by skin when the
    // blow was fatal.
    engine::Tweens::To<glm::vec3>([r] { return r && r->material() ? r->material()->emissionColor : glm::vec3(0.0f); },
                                  [r](glm::vec3 v) {
                                    if (r && r->material()) r->material()->emissionColor = v;
                                  },
                                  glm::vec3(0.0f), 0.25f)
        .SetTarget(skin);
  }
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(kDamageTextKey);
  if (!tmpl) return;
  engine::SceneObject* text = scene()->Instantiate(*tmpl, boss->gameObject());
  // To one side and then the other, so quick hits do not cover each other.
  glm::vec3 p = text->transform().localPosition();
  // shownHP already holds the health after the hit: 7 left puts the text at +0.5, 6 left at -0.5.
  p.x += boss->shownHP % 2 == 0 ? -0.5f : 0.5f;
  text->transform().SetLocalPosition(p);
  EnemyTextRefs* refs = text->GetComponent<EnemyTextRefs>();
  if (!refs) return;
  if (engine::WorldText* label = refs->Text.get()) {
    if (boss->isAlive()) {
      label->text = "-" + std::to_string(lost);
    } else {
      // The blow that fells it says so, larger and in gold.
      label->text = "DEFEATED!";
      label->height *= 1.5f;
      label->color = glm::vec4(1.0f, 0.85f, 0.2f, 1.0f);
    }
  }
  if (!refs->Animation) return;
  engine::Ref<engine::WorldText> label = refs->Text;
  engine::Ref<engine::SceneObject> object(text);
  // The text lives until its animation ends, then fades out over 0.35 s, and only after the fade
  // is the object destroyed.
  refs->Animation->OnComplete.Subscribe(refs, [label, object] {
    engine::WorldText* w = label.get();
    if (!w) return;
    engine::Tweens::To<float>([label] { return label ? label->color.a : 0.0f; },
                              [label](float a) {
                                if (engine::WorldText* t = label.get()) t->color.a = a;
                              },
                              0.0f, 0.35f)
        .SetTarget(w)
        .OnComplete([object] {
          if (engine::SceneObject* o = object.get()) o->scene()->Destroy(o);
        });
  });
}

// ---- helpers ----

engine::MaterialPtr BossGetDamageLogic::MaterialByKey(const std::string& key) {
  // A material asset is a template whose first mesh renderer carries it.
  if (key.empty()) return nullptr;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
  engine::MeshRenderer* r = tmpl ? tmpl->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
  // A wrong key is logged and gives nullptr, on which the caller leaves the skins' materials as
  // they are.
  if (!r || !r->sharedMaterial()) {
    engine::Log::Warning("BOSS: material asset '" + key + "' has no material");
    return nullptr;
  }
  return r->sharedMaterial();
}

void BossGetDamageLogic::PlaySound(EnumSound sound) {
  if (audioFeature) audioFeature->PlaySound(sound);
}

void BossGetDamageLogic::VibrateLight() {
  if (vibroFeature) vibroFeature->OnVibrateLight.Raise();
}

void BossGetDamageLogic::VibrateHard() {
  if (vibroFeature) vibroFeature->OnVibrateHard.Raise();
}

engine::SceneObject* BossGetDamageLogic::LevelRoot() const {
  // Gives nullptr when there is no level feature or it holds no level.
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  return level ? level->gameObject() : nullptr;
}

bool BossGetDamageLogic::IsBossStage() const {
  // The same test that starts the boss walking in BossActivateLogic: with 6 stages it holds only
  // when stage is 4. The two must change together.
  return enemyFeature && static_cast<int>(enemyFeature->stagesList.size()) == enemyFeature->stage + 2;
}
