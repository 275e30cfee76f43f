/*
 * Decides what arrows and meteors do to enemies and carries out the results. A trigger on a body
 * part leads to PartCollision, which applies the health rules and raises events on the shared
 * EnemyFeature; this component subscribes to the same events, so hits and outside callers get the
 * same reactions. Each hit ends in OnGetDamage, where UpdateAliveStatus turns an enemy without
 * health into a dead ragdoll. Magic hits swap the enemy for another object over several frames.
 * Pop-up texts and frozen skins come from spares refilled at each level spawn, texts first.
 */
#include "game/enemy/EnemyGetDamageLogic.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/WorldText.h"
#include "game/core/ArrowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/RandomHelper.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/EnemyTextRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"

// The handlers use enemyFeature unchecked, which holds because they are subscribed only when it
// was found. The other features are optional and are tested where they are used.
void EnemyGetDamageLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  vibroFeature = s->Find<VibroFeature>();
  audioFeature = s->Find<AudioFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  levelFeature = s->Find<LevelFeature>();
  if (EnemyFeature* f = enemyFeature.get()) {
    f->OnEnemyInit.Subscribe(this, [this] { SubscribePartsCatcherOnEnemies(); });
    f->OnEnemySpawned.Subscribe(this, [this](EnemyRefs* e) { SubscribePartsCatcherOnEnemy(e); });
    f->OnGetDamage.Subscribe(this, [this](EnemyRefs* e, glm::vec3 v) { UpdateAliveStatus(e, v); });
    f->OnLethalEnemy.Subscribe(this, [this](EnemyRefs* e) { ShowLethalText(e); });
    f->OnHeadShotEnemy.Subscribe(this, [this](EnemyRefs* e) { ShowHeadShotText(e); });
    f->OnImmunityEnemy.Subscribe(this, [this](EnemyRefs* e) { ShowImmuneText(e); });
    f->OnKillEnemiesOnStage.Subscribe(this, [this] { KillEnemiesOnCurrentStage(); });
    f->OnFreezeEnemy.Subscribe(this, [this](EnemyRefs* e, bool fragments) { Freeze(e, fragments); });
    f->OnFreezeDead.Subscribe(this, [this](EnemyRefs* e, bool hide) { FreezeDead(e, hide); });
    f->OnFireFreezeDead.Subscribe(this,
                                  [this](EnemyRefs* e) { StartCoroutine(FireFreezedDead(engine::Ref<EnemyRefs>(e))); });
    f->OnFireEnemy.Subscribe(this, [this](EnemyRefs* e, float delay) { FireHitActions(e, delay); });
    f->OnShockEnemy.Subscribe(this,
                              [this](EnemyRefs* e, float d) { StartCoroutine(Shock(engine::Ref<EnemyRefs>(e), d)); });
    f->OnHolyEnemy.Subscribe(this, [this](EnemyRefs* e, bool beam) { HolyHitActions(e, beam); });
  }
  if (LevelFeature* l = levelFeature.get()) l->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
  if (LevelFeature* l = levelFeature.get())
    l->OnLevelSpawn.Subscribe(this, [this] {
      // The order matters: the first call creates the hidden holder object, and the second does
      // nothing while that holder is missing.
      KeepSpareTexts();
      KeepSpareFrozenSkins();
    });
}

// ---- predicates ----

bool EnemyGetDamageLogic::isArrowGetHeadShot(const ArrowRefs* arrow) {
  // A head hit with one of these three kinds gets no head-shot bonus and falls through to the
  // kind's ordinary reaction.
  const EnumArrowType t = arrow->Type;
  return t != EnumArrowType::Holy && t != EnumArrowType::Dragon && t != EnumArrowType::Demonic;
}

bool EnemyGetDamageLogic::isArrowGetDamage(const ArrowRefs* arrow) {
  // These four kinds take no health by themselves and act only through their reaction. A dragon
  // arrow is not among them, so it costs a point besides its effect.
  const EnumArrowType t = arrow->Type;
  return t != EnumArrowType::Magic && t != EnumArrowType::Tornado && t != EnumArrowType::Holy &&
         t != EnumArrowType::Demonic;
}

bool EnemyGetDamageLogic::isArrowHasKinematic(const ArrowRefs* arrow, const EnemyRefs* enemy) {
  // Kinds that throw a living enemy down. Ice and electro arrows are left out, yet a body they
  // have just killed is still thrown, because PartCollision also tests for death.
  switch (arrow->Type) {
    case EnumArrowType::Default:
    case EnumArrowType::Holy:
    case EnumArrowType::Dragon:
    case EnumArrowType::Demonic:
      return true;
    case EnumArrowType::Fire:
      return enemy->type != EnumEnemyType::Fire;
    default:
      return false;
  }
}

// ---- wiring ----

void EnemyGetDamageLogic::SubscribePartsCatcherOnEnemies() {
  // The dead and frozen skins are built now, with the level, not by the first death or freeze
  // in the middle of a fight.
  if (const EnemySettings* settings = enemyFeature->Settings.get()) {
    if (!settings->deadMaterial.empty() && engine::Assets::HasTemplate(settings->deadMaterial))
      engine::Assets::GetTemplate(settings->deadMaterial);
    if (!settings->freezeMaterial.empty() && engine::Assets::HasTemplate(settings->freezeMaterial))
      engine::Assets::GetTemplate(settings->freezeMaterial);
  }
  for (auto& stage : enemyFeature->stagesList) {
    if (!stage) continue;
    for (auto& e : stage->enemies)
      if (e) SubscribePartsCatcherOnEnemy(e.get());
  }
}

// Called for the enemies of a new level and again for each one spawned later, so a magic
// replacement can be hit like the rest. An enemy without a ragdoll has no parts to watch and is
// skipped.
void EnemyGetDamageLogic::SubscribePartsCatcherOnEnemy(EnemyRefs* enemy) {
  if (!enemy || !enemy->ragdoll) return;
  engine::Ref<EnemyRefs> enemyRef(enemy);
  for (auto& partRef : enemy->ragdoll->Parts) {
    RagdollPartRefs* part = partRef.get();
    if (!part || !part->CollisionCatcher) continue;
    engine::Ref<RagdollPartRefs> p(part);
    // The callback can outlive the enemy or the part, so it holds Refs and resolves them at each
    // contact.
    part->CollisionCatcher->AddTriggerEnter(this, [this, enemyRef, p](engine::Collider* other) {
      EnemyRefs* e = enemyRef.get();
      RagdollPartRefs* hit = p.get();
      if (e && hit && other) PartCollision(e, hit, other);
    });
  }
}

// ---- hits ----

void EnemyGetDamageLogic::PartCollision(EnemyRefs* enemy, RagdollPartRefs* hitPart, engine::Collider* hitterCollider) {
  // Sorts the contact by the layer of what touched the part: an arrow gets its reaction and then
  // perhaps a throw, a meteor kills outright, and other contacts do nothing.
  engine::SceneObject* hitter = hitterCollider->gameObject();
  const int layer = hitter->layer();
  const bool isArrow =
      arrowFeature && arrowFeature->Settings && engine::LayerMask::IsOnLayer(layer, arrowFeature->Settings->ArrowLayer);
  // An enemy carried by a tornado skips the arrow branch but can still be killed by a meteor.
  if (!enemy->isOnTornado && isArrow) {
    ArrowRefs* arrow = hitter->GetComponent<ArrowRefs>();
    // The collider may sit on a child of the arrow, so the parents are searched as well.
    if (!arrow) arrow = hitter->GetComponentInParent<ArrowRefs>();
    if (!arrow) return;
    // The reaction raises events whose handlers may destroy any of the three objects. The Refs are
    // tested afterwards, before the plain pointers are used again.
    engine::Ref<EnemyRefs> keep(enemy);
    engine::Ref<ArrowRefs> arrowRef(arrow);
    engine::Ref<RagdollPartRefs> partRef(hitPart);
    // A dead body takes no further damage, but the code below still pushes it.
    if (enemy->isAlive()) ArrowHitReaction(enemy, hitPart, arrow);
    if (!keep || !arrowRef || !partRef) return;
    // Life is tested again after the reaction: an ice arrow leaves a survivor standing but throws
    // an enemy that it has just killed.
    if (isArrowHasKinematic(arrow, enemy) || !enemy->isAlive()) {
      glm::vec3 direction = arrow->transform().forward();
      bool afterWakeUp = true;
      if (arrow->Type == EnumArrowType::Holy || arrow->Type == EnumArrowType::Demonic) {
        // False asks for no get-up routine and selects the stronger push of 20 in
        // ArrowKinematicReaction.
        afterWakeUp = false;
      } else if (arrow->Type == EnumArrowType::Dragon) {
        // A dragon arrow throws the body straight up, whatever direction it flew in.
        direction = glm::vec3(0.0f, 1.0f, 0.0f);
        afterWakeUp = false;
      }
      enemyFeature->OnArrowKinematicReaction.Raise(enemy, hitPart, direction, afterWakeUp);
    }
    return;
  }
  const bool isMeteor =
      envFeature && envFeature->Settings && engine::LayerMask::IsOnLayer(layer, envFeature->Settings->MeteorLayer);
  if (isMeteor) {
    enemy->healthPoints = 0;
    glm::vec3 away = enemy->transform().position() - hitterCollider->transform().position();
    const float len = glm::length(away);
    // Nearly equal positions give no usable direction and would divide by about zero, so the body
    // is then pushed upward.
    away = len > 1e-5f ? away / len : glm::vec3(0.0f, 1.0f, 0.0f);
    GetDamage(enemy, away);
  }
}

// The order of the tests sets the priority: a head shot first, then the kind that is deadly to
// this enemy, then the ordinary hit. A deadly kind that strikes the head, when it can score head
// shots, therefore counts as a head shot and CriticalShot does not run.
void EnemyGetDamageLogic::ArrowHitReaction(EnemyRefs* enemy, RagdollPartRefs* hitPart, ArrowRefs* arrow) {
  const EnumArrowType kind = arrow->Type;
  if (hitPart->PartType == RagdollPartType::Head && isArrowGetHeadShot(arrow)) {
    HeadShot(enemy);
  } else if (kind == enemy->FastKillArrow()) {
    CriticalShot(enemy);
  } else {
    // The point is taken before the reaction is chosen. An enemy with 1 health hit by an ice arrow
    // drops to 0 and dies without a freeze, and an immune survivor is spared the effect but not
    // the point.
    if (isArrowGetDamage(arrow)) enemy->healthPoints -= 1;
    if (enemy->isAlive()) {
      if (kind == enemy->ImmunityArrow()) {
        enemyFeature->OnImmunityEnemy.Raise(enemy);
      } else {
        const EnemySettings* s = enemyFeature->Settings.get();
        switch (kind) {
          case EnumArrowType::Default:
            PlaySound(EnumSound::DefaultDamage);
            break;
          case EnumArrowType::Fire:
            // The delay ends half a second before the get-up time: with the fallback of 3.0 it is
            // 2.5 s.
            enemyFeature->OnFireEnemy.Raise(enemy, (s ? s->WakeUpDelay : 3.0f) - 0.5f);
            PlaySound(EnumSound::FireDamage);
            break;
          case EnumArrowType::Ice:
            enemyFeature->OnFreezeEnemy.Raise(enemy, true);
            PlaySound(EnumSound::IceDamage);
            break;
          case EnumArrowType::Electro:
            enemyFeature->OnShockEnemy.Raise(enemy, s ? s->ShockDuration : 2.0f);
            PlaySound(EnumSound::ElectroDamage);
            break;
          case EnumArrowType::Magic:
            MagicHitActions(enemy, arrow);
            PlaySound(EnumSound::MagicDamage);
            break;
          case EnumArrowType::Holy:
            enemyFeature->OnHolyEnemy.Raise(enemy, false);
            PlaySound(EnumSound::HolyDamage);
            break;
          case EnumArrowType::Dragon:
            if (envFeature) envFeature->OnDragonSpawn.Raise(enemy, hitPart);
            PlaySound(EnumSound::DragonHit);
            break;
          case EnumArrowType::Demonic: {
            if (envFeature) envFeature->OnHellPortalSpawn.Raise(enemy);
            static constexpr EnumSound kLaughs[] = {EnumSound::HellLaught_1, EnumSound::HellLaught_2,
                                                    EnumSound::HellLaught_3, EnumSound::HellLaught_4};
            PlaySound(kLaughs[RandomHelper::Random(4)]);
            PlaySound(EnumSound::HellHit);
            break;
          }
          default:
            break;  // Universe without a drawn kind, Tornado: no reaction
        }
      }
    }
  }
  // Raised once for every branch, after the health has changed, so the death check sees the final
  // value even when the hit had no reaction.
  GetDamage(enemy);
}

// Takes a fixed 4 points, so health may go below zero (2 becomes -2). The death itself follows
// from the GetDamage call at the end of ArrowHitReaction.
void EnemyGetDamageLogic::HeadShot(EnemyRefs* enemy) {
  enemy->healthPoints -= 4;
  enemyFeature->OnHeadShotEnemy.Raise(enemy);
  enemyFeature->OnHeadShot.Raise();
  PlaySound(EnumSound::DefaultDamage);
  if (vibroFeature) vibroFeature->OnVibrateHard.Raise();
}

// Prepares the death that suits the enemy's element and leaves the death check to the caller. For
// the fire type this switch does not touch the health; it hands the enemy to the OnFireFreezeDead
// handler.
void EnemyGetDamageLogic::CriticalShot(EnemyRefs* enemy) {
  switch (enemy->type) {
    case EnumEnemyType::Fire:
      enemyFeature->OnFireFreezeDead.Raise(enemy);
      break;
    case EnumEnemyType::Ice:
      // The flag makes UpdateAliveStatus continue into FreezeDead, so it has to be set before the
      // damage event.
      enemy->isFreeze = true;
      enemy->healthPoints = 0;
      break;
    case EnumEnemyType::Electro:
      enemy->healthPoints = 0;
      break;
    default:
      break;
  }
  enemyFeature->OnLethalEnemy.Raise(enemy);
  if (vibroFeature) vibroFeature->OnVibrateHard.Raise();
}

// ---- death ----

void EnemyGetDamageLogic::UpdateAliveStatus(EnemyRefs* enemy, glm::vec3 deadInertion) {
  // The event comes with every hit, also those that are survived, so a living enemy leaves here at
  // once.
  if (!enemy || enemy->isAlive()) return;
  enemy->isMove = false;
  Ragdoll* ragdoll = enemy->ragdoll.get();
  if (ragdoll) {
    // A zero vector means that no push was given, as with arrows, whose throw is applied
    // separately. A meteor passes its direction here.
    if (deadInertion != glm::vec3(0.0f)) {
      // Stored before the ragdoll is activated, so that the force is in place by then.
      ragdoll->ForceDirection = deadInertion;
      ragdoll->ForcePower = 4000.0f;
    }
    ragdoll->ActivateRagdoll();
    ragdoll->SetDead(true);
  }
  // Also stops tweens still running on the skin, so that they cannot alter the dead look.
  if (enemyFeature->Settings) SetSkinMaterial(enemy, enemyFeature->Settings->deadMaterial);
  if (enemy->shockEffecct) enemy->shockEffecct->SetActive(false);
  if (enemy->burnEffect) enemy->burnEffect->SetActive(false);
  if (enemy->isFreeze) FreezeDead(enemy, true);
  if (vibroFeature) vibroFeature->OnVibrateLight.Raise();
  enemyFeature->OnDeadEnemy.Raise();
}

// ---- magic transformation ----

void EnemyGetDamageLogic::MagicHitActions(EnemyRefs* oldEnemy, ArrowRefs* arrow) {
  // Chooses what the enemy turns into: an enemy of another element, an alternative enemy, or an
  // item. It only picks the template key and the offset; the swap happens in the routine started
  // at the end.
  const EnemySettings* s = enemyFeature->Settings.get();
  engine::SceneObject* parent = oldEnemy->gameObject()->parent();
  EnemyStageRefs* stage = parent ? parent->GetComponent<EnemyStageRefs>() : nullptr;
  if (!s || !stage) {
    engine::Log::Warning("ENEMY: magic hit on '" + oldEnemy->gameObject()->name() +
                         "' ignored: no enemy settings or no stage above it");
    return;
  }
  // Comes after the checks above, so a hit that is ignored leaves the burn and holy routines
  // running.
  ResetEnemyEffects(oldEnemy);
  std::string key;
  glm::vec3 offset(0.0f);
  if (RandomHelper::Random(1, 3) == 2) {
    // An enemy that is already an alternative one takes the regular list, so it does not turn into
    // an alternative again.
    const bool regular = RandomHelper::Random(1, 3) == 1 || oldEnemy->isAlternativeEnemy;
    if (regular) {
      // Redraw until another element comes up; give up after a bounded number of draws.
      for (int i = 0; i < kMaxMagicRedraws && !s->EnemiePrebabKeys.empty(); ++i) {
        const EnemyPrefabData& d = RandomHelper::RandomElement(s->EnemiePrebabKeys);
        // If each draw gives the enemy's own element, the key stays empty and the item list below
        // takes over.
        if (d.EnemyType != oldEnemy->type) {
          key = d.Key;
          break;
        }
      }
    } else if (!s->EnemiesAlternativePrefabKeys.empty()) {
      key = RandomHelper::RandomElement(s->EnemiesAlternativePrefabKeys);
    }
  }
  // Reached both when an item was drawn and when the enemy lists gave no key. Items appear 2 units
  // above the enemy's position.
  if (key.empty() && !s->ItemsEnemiesChangeToKeys.empty()) {
    key = RandomHelper::RandomElement(s->ItemsEnemiesChangeToKeys);
    offset = glm::vec3(0.0f, 2.0f, 0.0f);
  }
  if (key.empty()) {
    engine::Log::Warning("ENEMY: magic hit found nothing to turn into (EnemySettings key lists are empty)");
    return;
  }
  StartCoroutine(InstatiateAlternativeEnemy(key, engine::Ref<EnemyRefs>(oldEnemy), engine::Ref<EnemyStageRefs>(stage),
                                            offset, engine::Ref<ArrowRefs>(arrow)));
}

engine::Routine EnemyGetDamageLogic::InstatiateAlternativeEnemy(std::string key, engine::Ref<EnemyRefs> oldEnemy,
                                                                engine::Ref<EnemyStageRefs> oldEnemyStage,
                                                                glm::vec3 offset, engine::Ref<ArrowRefs> arrow) {
  auto request = engine::Assets::LoadTemplateAsync(key);
  // A template built before is ready at once, but the old enemy stays in play until a later
  // frame: the hit that asked for it is still being delivered, and the arrow's own reaction to
  // that contact must still find the body part in the world.
  if (request.IsDone()) co_await engine::NextFrame{};
  co_await request;
  // Loading may have taken several frames, so the old enemy is looked up again. An inactive one
  // has already been replaced.
  EnemyRefs* old = oldEnemy.get();
  // A second transformation that finishes after the first has nothing left to replace.
  if (!old || !old->gameObject()->activeSelf()) co_return;
  engine::SceneObject* parent = old->gameObject()->parent();
  EnemyStageRefs* stage = oldEnemyStage.get();
  if (request.ok()) {
    engine::SceneObject* created =
        scene()->Instantiate(*request.get(), parent, old->transform().position() + offset, old->transform().rotation());
    // An item carries no EnemyRefs and so joins no stage; a new enemy takes over the old one's
    // state first.
    if (EnemyRefs* fresh = created->GetComponent<EnemyRefs>()) {
      DublicateEnemyState(fresh, old);
      // The newcomer joins before the old enemy is taken out, so a stage with a single enemy is
      // not empty in between.
      if (stage) stage->enemies.emplace_back(fresh);
      // Wires the new enemy's trigger and body parts; without it arrows would have no effect on
      // it.
      enemyFeature->OnEnemySpawned.Raise(fresh);
    }
  } else {
    engine::Log::Warning("ENEMY: magic transformation could not load '" + key + "'");
  }
  if (ArrowRefs* a = arrow.get(); a && !a->collisionEffect.empty()) {
    if (engine::ParticleSystem* fx = a->collisionEffect.front().get()) {
      // Moved out of the arrow to the enemy's parent, keeping its place in the world, so that it
      // can play on without the arrow.
      fx->gameObject()->SetParent(parent, true);
      fx->gameObject()->SetActive(true);
      fx->Play();
    }
  }
  // The handlers of the spawn event may have destroyed the old enemy, so it is fetched once more.
  old = oldEnemy.get();
  if (!old) co_return;
  old->gameObject()->SetActive(false);
  // Set to zero only now, since DublicateEnemyState copied this value to the replacement.
  old->healthPoints = 0;
  if (stage) {
    auto& list = stage->enemies;
    // Removed from the stage before the damage event, so handlers of the death no longer find it
    // listed.
    list.erase(
        std::remove_if(list.begin(), list.end(), [old](const engine::Ref<EnemyRefs>& r) { return r.get() == old; }),
        list.end());
  }
  // Sends the hidden enemy through the ordinary death, so OnDeadEnemy is raised for it too.
  GetDamage(old);
}

// Carries over walking and remaining health, so a transformation does not heal. The copy starts at
// the old enemy's scale and grows or shrinks to its own in 0.3 s.
void EnemyGetDamageLogic::DublicateEnemyState(EnemyRefs* newEnemy, EnemyRefs* oldEnemy) {
  engine::Transform& t = newEnemy->transform();
  // Has to be read before the old enemy's scale overwrites it below.
  const glm::vec3 ownScale = t.localScale();
  newEnemy->isMove = oldEnemy->isMove;
  if (newEnemy->isMove && newEnemy->animator) newEnemy->animator->SetBool(enemyFeature->Move, true);
  newEnemy->healthPoints = oldEnemy->healthPoints;
  t.SetLocalScale(oldEnemy->transform().localScale());
  engine::Tweens::Scale(t, ownScale, 0.3f);
}

void EnemyGetDamageLogic::ResetEnemyEffects(EnemyRefs* enemy) {
  // A knock-down clears isMove but leaves the animator's Move flag. Restoring isMove from it lets
  // the replacement walk even if the old enemy was lying down.
  if (enemy->animator && enemy->animator->GetBool(enemyFeature->Move)) enemy->isMove = true;
  if (enemy->burnCoroutine) StopCoroutine(enemy->burnCoroutine);
  if (enemy->holyCoroutine) StopCoroutine(enemy->holyCoroutine);
}

// ---- revive ----

void EnemyGetDamageLogic::KillEnemiesOnCurrentStage() {
  // An index outside the stage list, for instance when the list is empty, means there is nobody to
  // remove.
  const int index = enemyFeature->stage;
  if (index < 0 || index >= static_cast<int>(enemyFeature->stagesList.size())) return;
  EnemyStageRefs* stage = enemyFeature->stagesList[static_cast<size_t>(index)].get();
  if (!stage) return;
  for (auto& ref : stage->enemies) {
    EnemyRefs* e = ref.get();
    if (!e) continue;
    // The trigger goes off first, so an enemy cannot catch the player while it shrinks.
    if (e->collisionCatcher) e->collisionCatcher->SetEnabled(false);
    // No damage event is raised here, so these enemies shrink away without the ragdoll and the
    // dead skin of an ordinary death.
    e->healthPoints = 0;
    engine::Tweens::Scale(e->transform(), glm::vec3(0.0f), 0.4f);
  }
}

// ---- pop-up texts ----

void EnemyGetDamageLogic::ShowLethalText(EnemyRefs* enemy) {
  if (enemyFeature->Settings) ShowText(enemy, enemyFeature->Settings->LethalText);
}
void EnemyGetDamageLogic::ShowHeadShotText(EnemyRefs* enemy) {
  if (enemyFeature->Settings) ShowText(enemy, enemyFeature->Settings->HeadShotText);
}
void EnemyGetDamageLogic::ShowImmuneText(EnemyRefs* enemy) {
  if (enemyFeature->Settings) ShowText(enemy, enemyFeature->Settings->ImmunityText);
}

void EnemyGetDamageLogic::ShowText(EnemyRefs* enemy, const std::string& key) {
  if (!enemy || key.empty()) return;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
  if (!tmpl) return;
  // A spare avoids building the text in the middle of a fight. When all are in use a new copy is
  // made, so the text still appears.
  engine::SceneObject* text = TakeSpareText(*tmpl, enemy->gameObject());
  if (!text) text = scene()->Instantiate(*tmpl, enemy->gameObject());
  EnemyTextRefs* refs = text->GetComponent<EnemyTextRefs>();
  if (!refs || !refs->Animation) return;
  engine::Ref<engine::WorldText> label = refs->Text;
  // The fade starts when the pop-up's own animation has ended and takes 0.35 s. The label is held
  // as a Ref because the text may be gone by then.
  refs->Animation->OnComplete.Subscribe(refs, [label] {
    engine::WorldText* w = label.get();
    if (!w) return;
    engine::Tweens::To<float>([label] { return label ? label->color.a : 0.0f; },
                              [label](float a) {
                                if (engine::WorldText* t = label.get()) t->color.a = a;
                              },
                              0.0f, 0.35f)
        .SetTarget(w);
  });
}

// Refills the spare texts at each level spawn, learning from demand: each template keeps as many
// as the busiest level so far has asked for, and no fewer than kSpareTexts.
void EnemyGetDamageLogic::KeepSpareTexts() {
  const EnemySettings* settings = enemyFeature ? enemyFeature->Settings.get() : nullptr;
  if (!settings) return;
  if (!spareTextHolder_) {
    engine::SceneObject* holder = scene()->CreateObject("SpareTexts", gameObject());
    // Switched off before copies are placed under it, so the spares stay asleep until they are
    // taken.
    holder->SetActive(false);
    spareTextHolder_ = holder;
    textDemand_.reserve(4);
  }
  for (const std::string* key : {&settings->LethalText, &settings->HeadShotText, &settings->ImmunityText}) {
    if (key->empty()) continue;
    engine::SceneObject* tmpl = engine::Assets::GetTemplate(*key);  // built now, not at the first hit
    if (!tmpl) continue;
    // Two keys may name the same template; it gets one entry, so its demand is not counted twice.
    bool known = false;
    for (const TextDemand& d : textDemand_) known = known || d.tmpl.get() == tmpl;
    if (!known) textDemand_.push_back({engine::Ref<engine::SceneObject>(tmpl), 0, 0});
  }
  // Moves the entries that still live to the front and cuts off the rest. kept never passes the
  // entry being read, so nothing unread is overwritten.
  size_t kept = 0;
  for (SpareText& s : spareTexts_)
    if (s.text && s.tmpl) spareTexts_[kept++] = s;
  spareTexts_.resize(kept);
  for (TextDemand& d : textDemand_) {
    // The count of the level just played raises the peak and then starts again from zero. If 7
    // texts were asked for and the peak was 5, it becomes 7; with 4 spares left and a smaller
    // minimum, 3 are built.
    d.peak = std::max(d.peak, d.shown);
    d.shown = 0;
    engine::SceneObject* tmpl = d.tmpl.get();
    if (!tmpl) continue;
    int have = 0;
    for (const SpareText& s : spareTexts_) have += s.tmpl.get() == tmpl ? 1 : 0;
    for (; have < std::max(d.peak, kSpareTexts); ++have)
      spareTexts_.push_back(
          {d.tmpl, engine::Ref<engine::SceneObject>(scene()->Instantiate(*tmpl, spareTextHolder_.get()))});
  }
  // The drawn texts' list has room for every spare showing at once.
  engine::RenderList<engine::WorldText>::Reserve(spareTexts_.size());
}

// A spare copy made with the level, never woken: it is as its template made it. It comes as a new
// copy would: last under its parent, then awake as the template is.
static engine::SceneObject* WakeSpare(engine::SceneObject* object, const engine::SceneObject& tmpl,
                                      engine::SceneObject* parent) {
  // Switched off first, so that leaving the sleeping holder for an active parent does not wake it
  // too early; the last call wakes it in its final place.
  object->SetActive(false);
  object->SetParent(parent, false);
  object->SetActive(tmpl.activeSelf());
  return object;
}

engine::SceneObject* EnemyGetDamageLogic::TakeSpareText(const engine::SceneObject& tmpl, engine::SceneObject* parent) {
  // Counted even when no spare is left, so the next refill knows the full demand.
  for (TextDemand& d : textDemand_)
    if (d.tmpl.get() == &tmpl) ++d.shown;
  // Walks from the end, testing i before it is lowered, so the unsigned index stops at 0 and an
  // erase shifts only entries already passed.
  for (size_t i = spareTexts_.size(); i-- > 0;) {
    // Skips live spares of other templates. An entry whose object is gone passes whatever its
    // template, and is dropped below.
    if (spareTexts_[i].tmpl.get() != &tmpl && spareTexts_[i].text) continue;
    engine::SceneObject* object = spareTexts_[i].text.get();
    spareTexts_.erase(spareTexts_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!object) continue;
    return WakeSpare(object, tmpl, parent);
  }
  return nullptr;
}

// Keeps one frozen skin for each enemy listed in the stages, enough for all of them to need one.
// Only the shortfall is built: with 12 enemies and 9 spares left, 3 are added.
void EnemyGetDamageLogic::KeepSpareFrozenSkins() {
  const EnemySettings* settings = enemyFeature ? enemyFeature->Settings.get() : nullptr;
  if (!settings || settings->FrezeSkin.empty() || !engine::Assets::HasTemplate(settings->FrezeSkin) ||
      !spareTextHolder_)
    return;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(settings->FrezeSkin);
  if (!tmpl) return;
  // Spares of another template would be the wrong copies, so the list starts anew when the setting
  // leads to a different one.
  if (frozenSkinTemplate_.get() != tmpl) spareFrozenSkins_.clear();
  frozenSkinTemplate_ = engine::Ref<engine::SceneObject>(tmpl);
  std::erase_if(spareFrozenSkins_, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
  size_t enemies = 0;
  for (auto& stage : enemyFeature->stagesList)
    if (stage) enemies += stage->enemies.size();
  spareFrozenSkins_.reserve(enemies);
  while (spareFrozenSkins_.size() < enemies)
    spareFrozenSkins_.emplace_back(scene()->Instantiate(*tmpl, spareTextHolder_.get()));
}

engine::SceneObject* EnemyGetDamageLogic::TakeSpareFrozenSkin(const engine::SceneObject& tmpl,
                                                              engine::SceneObject* parent) {
  // The spares all come from one template; for another the caller gets null.
  if (frozenSkinTemplate_.get() != &tmpl) return nullptr;
  // Entries whose object was destroyed are thrown away until a live one turns up or the list is
  // empty.
  while (!spareFrozenSkins_.empty()) {
    engine::SceneObject* object = spareFrozenSkins_.back().get();
    spareFrozenSkins_.pop_back();
    if (!object) continue;
    return WakeSpare(object, tmpl, parent);
  }
  return nullptr;
}

// ---- helpers ----

engine::MaterialPtr EnemyGetDamageLogic::MaterialByKey(const std::string& key) {
  // A material asset is a template whose first mesh renderer carries it.
  if (key.empty()) return nullptr;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
  engine::MeshRenderer* r = tmpl ? tmpl->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
  if (!r || !r->sharedMaterial()) {
    // Warns only if the template exists but carries no material; a template that was not found
    // just gives null.
    if (tmpl) engine::Log::Warning("ENEMY: material asset '" + key + "' has no material");
    return nullptr;
  }
  return r->sharedMaterial();
}

void EnemyGetDamageLogic::SetSkinMaterial(EnemyRefs* enemy, const std::string& key) {
  engine::MeshRenderer* skin = enemy->skin.get();
  if (!skin) return;
  // Stopped before the swap, because a tween that fetches the skin's material at each step would
  // go on writing to the new one. This happens even if the key yields no material.
  engine::Tweens::Kill(skin);
  if (engine::MaterialPtr m = MaterialByKey(key)) skin->SetSharedMaterial(m);
}

void EnemyGetDamageLogic::PlaySound(EnumSound sound) {
  if (audioFeature) audioFeature->PlaySound(sound);
}

// Changes no health itself: callers lower it first, and the subscribers, UpdateAliveStatus among
// them, react to the result.
void EnemyGetDamageLogic::GetDamage(EnemyRefs* enemy, glm::vec3 inertion) {
  enemyFeature->OnGetDamage.Raise(enemy, inertion);
}

engine::SceneObject* EnemyGetDamageLogic::LevelRoot() const {
  // Without a level feature or a current level the result is null, so callers must expect that.
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  return level ? level->gameObject() : nullptr;
}
