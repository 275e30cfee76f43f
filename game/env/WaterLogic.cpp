/*
 * Keeps a list of the enemies standing in each pool and turns an arrow's contact into events for
 * them. A level spawn makes InitWater hook three listeners to each pool's catcher: Enter and Exit
 * maintain EnemiesInWater, and Reaction picks the handler for the arrow kind, which may walk that
 * list or make the pool vanish. Freezing, shocking and the holy beam are not applied here; the
 * handlers raise events on EnemyFeature and EnvFeature for their subscribers to act on.
 * LevelFeature must hold its level before the spawn event is raised, or no pool is wired.
 */
#include "game/env/WaterLogic.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/env/WaterRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/weapon/ArrowRefs.h"

namespace {

// Alive, not carried by a tornado, and not immune to this arrow kind.
bool TakesElement(const EnemyRefs* enemy, EnumArrowType arrow) {
  // Checked at the moment of the hit because Enter lists an enemy whatever its state, and one that
  // dies or is lifted in the pool stays listed until an exit arrives. The null test goes first: a
  // listed reference may have gone empty.
  return enemy && enemy->isAlive() && !enemy->isOnTornado && enemy->ImmunityArrow() != arrow;
}

}  // namespace

void WaterLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  audioFeature = s->Find<AudioFeature>();
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { InitWater(); });
}

void WaterLogic::InitWater() {
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  if (!level) return;
  for (WaterRefs* water : level->gameObject()->GetComponentsInChildren<WaterRefs>()) {
    CollisionCatcher* catcher = water->collisionCatcher.get();
    if (!catcher) continue;
    // The listeners keep a Ref and look the pool up on each call, so a contact reported after the
    // pool is gone does nothing.
    engine::Ref<WaterRefs> ref(water);
    // In this order, so that an entering enemy is listed before any reaction to the same contact.
    catcher->AddTriggerEnter(this, [this, ref](engine::Collider* c) {
      if (WaterRefs* w = ref.get()) Enter(c, w);
    });
    catcher->AddTriggerExit(this, [this, ref](engine::Collider* c) {
      if (WaterRefs* w = ref.get()) Exit(c, w);
    });
    catcher->AddTriggerEnter(this, [this, ref](engine::Collider* c) {
      if (WaterRefs* w = ref.get()) Reaction(c, w);
    });
  }
}

// Adds an entry without looking for an earlier one, and Exit takes out one per call. The two must
// stay paired: after two enters and one exit the enemy still counts as standing in the water.
void WaterLogic::Enter(engine::Collider* enterCollider, WaterRefs* water) {
  if (!enterCollider) return;
  if (EnemyRefs* enemy = enterCollider->gameObject()->GetComponent<EnemyRefs>())
    water->EnemiesInWater.emplace_back(enemy);
}

void WaterLogic::Exit(engine::Collider* exitCollider, WaterRefs* water) {
  if (!exitCollider) return;
  EnemyRefs* enemy = exitCollider->gameObject()->GetComponent<EnemyRefs>();
  if (!enemy) return;
  auto& list = water->EnemiesInWater;
  auto it =
      std::find_if(list.begin(), list.end(), [enemy](const engine::Ref<EnemyRefs>& r) { return r.get() == enemy; });
  // An exit with no recorded enter finds nothing; erasing end() would be undefined behaviour.
  if (it != list.end()) list.erase(it);
}

void WaterLogic::Reaction(engine::Collider* collider, WaterRefs* water) {
  if (!collider) return;
  ArrowRefs* arrow = collider->gameObject()->GetComponent<ArrowRefs>();
  // Enemies entering the pool reach this listener too; they leave here, before any sound or
  // splash.
  if (!arrow) return;
  if (audioFeature) audioFeature->PlaySound(EnumSound::WaterBlob);
  if (engine::ParticleSystem* splash = water->splashEffect.get()) {
    // Moved before Play, so that the burst starts where the arrow went in.
    splash->transform().SetPosition(arrow->transform().position());
    splash->Play();
  }
  switch (arrow->Type) {
    case EnumArrowType::Ice:
      IceArrowHitActions(arrow, water);
      break;
    case EnumArrowType::Electro:
      ElectroArrowHitActions(arrow, water);
      break;
    case EnumArrowType::Magic:
      MagicArrowHitActions(water);
      break;
    case EnumArrowType::Tornado:
      TornadoArrowHitActions(arrow, water);
      break;
    case EnumArrowType::Holy:
      HolyArrowHitActions(water);
      break;
    default:
      break;  // a splash and nothing more
  }
}

void WaterLogic::IceArrowHitActions(ArrowRefs* arrow, WaterRefs* water) {
  if (engine::MeshRenderer* surface = water->waterRenderer.get()) {
    engine::Ref<engine::MeshRenderer> r(surface);
    // Fades the surface from its present colour to white in half a second. The renderer and its
    // material are looked up at each step, since either may be gone before the tween ends.
    engine::Tweens::To<glm::vec4>(
        [r] { return r && r->material() ? r->material()->GetColor("_BaseColor") : glm::vec4(1.0f); },
        [r](glm::vec4 c) {
          if (r && r->material()) r->material()->SetColor("_BaseColor", c);
        },
        glm::vec4(1.0f), 0.5f)
        .SetTarget(surface);
  }
  if (envFeature->OnWaterFreeze.HasHandlers()) envFeature->OnWaterFreeze.Raise();
  if (audioFeature) audioFeature->PlaySound(EnumSound::IceDamage);
  // By index: the handlers start routines and tweens but never change who stands in the water.
  for (size_t i = 0; i < water->EnemiesInWater.size(); ++i) {
    EnemyRefs* enemy = water->EnemiesInWater[i].get();
    if (!TakesElement(enemy, arrow->Type)) continue;
    // A fire enemy takes the death event in place of the freeze event, never both. The handler
    // test sits inside this branch, so without a subscriber a fire enemy is not frozen as a
    // fallback.
    if (enemy->type == EnumEnemyType::Fire) {
      if (enemyFeature->OnFireFreezeDead.HasHandlers()) enemyFeature->OnFireFreezeDead.Raise(enemy);
    } else if (enemyFeature->OnFreezeEnemy.HasHandlers()) {
      enemyFeature->OnFreezeEnemy.Raise(enemy, true);
    }
  }
}

void WaterLogic::ElectroArrowHitActions(ArrowRefs* arrow, WaterRefs* water) {
  if (engine::ParticleSystem* shock = water->shockEffect.get()) shock->Play();
  if (envFeature->OnWaterElectro.HasHandlers()) envFeature->OnWaterElectro.Raise();
  if (audioFeature) audioFeature->PlaySound(EnumSound::ElectroDamage);
  // Read once per hit, so all enemies in the pool get the same duration; 2 seconds stands in when
  // the settings are absent.
  const float duration = enemyFeature->Settings ? enemyFeature->Settings->ShockDuration : 2.0f;
  for (size_t i = 0; i < water->EnemiesInWater.size(); ++i) {
    EnemyRefs* enemy = water->EnemiesInWater[i].get();
    if (!TakesElement(enemy, arrow->Type)) continue;
    if (enemyFeature->OnShockEnemy.HasHandlers()) enemyFeature->OnShockEnemy.Raise(enemy, duration);
    // Played per shocked enemy on top of the one for the pool: three enemies with one immune ask
    // for 1 + 2 = 3 sounds.
    if (audioFeature) audioFeature->PlaySound(EnumSound::ElectroDamage);
  }
}

void WaterLogic::MagicArrowHitActions(WaterRefs* water) {
  // Vanish only schedules the switch-off and starts the shrinking, so subscribers of the event
  // below still find the pool in place. Enemies in the water are left alone.
  Vanish(water);
  if (envFeature->OnWaterHittingMagicArrow.HasHandlers()) envFeature->OnWaterHittingMagicArrow.Raise();
}

void WaterLogic::HolyArrowHitActions(WaterRefs* water) {
  for (size_t i = 0; i < water->EnemiesInWater.size(); ++i) {
    EnemyRefs* enemy = water->EnemiesInWater[i].get();
    // TakesElement is not used here because immunity plays no part: the beam goes to any living
    // enemy that no tornado carries.
    if (!enemy || !enemy->isAlive() || enemy->isOnTornado) continue;
    if (enemyFeature->OnHolyEnemy.HasHandlers()) enemyFeature->OnHolyEnemy.Raise(enemy, true);
  }
}

void WaterLogic::TornadoArrowHitActions(ArrowRefs* arrow, WaterRefs* water) {
  // The same contact raises an ice tornado in the pool's place (TornadoLogic).
  if (arrow->isFirstSkillActive) Vanish(water);
}

void WaterLogic::Vanish(WaterRefs* water) {
  // Switched off now, the trigger would take the arrow's own side of this contact with it.
  engine::Ref<engine::Collider> trigger = water->waterCollider;
  // The callback holds the collider's Ref and not the pool, and checks it, as the level may be
  // torn down in between.
  DelayedCallUtil::DelayedCall(
      this, 0.0f,
      [trigger] {
        if (engine::Collider* c = trigger.get()) c->SetEnabled(false);
      },
      false);
  // Scaling hides the pool but destroys nothing: the WaterRefs and its enemy list stay in the
  // level.
  engine::Tweens::Scale(water->transform(), glm::vec3(0.0f), 1.0f);
}
