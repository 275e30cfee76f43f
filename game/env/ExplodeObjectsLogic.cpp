#include "game/env/ExplodeObjectsLogic.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/env/ExplosionRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/weapon/ArrowRefs.h"

void ExplodeObjectsLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  audioFeature = s->Find<AudioFeature>();
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { InitExplosers(); });
  // A blast's lists have room for a crowd from the start: the first blast of a fight makes none.
  hits_.reserve(kBlastRoom);
  victims_.reserve(kBlastRoom);
}

void ExplodeObjectsLogic::InitExplosers() {
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  if (!level) return;
  for (ExplosionRefs* barrel : level->gameObject()->GetComponentsInChildren<ExplosionRefs>()) {
    CollisionCatcher* catcher = barrel->CollisionCatcher.get();
    if (!catcher) continue;
    // Its blast's effect moves up beside the barrel when it goes off: room for it there now.
    if (engine::SceneObject* model = barrel->Model.get())
      if (engine::SceneObject* beside = model->parent()) beside->ReserveChildren(1);
    engine::Ref<ExplosionRefs> ref(barrel);
    catcher->AddTriggerEnter(this, [this, ref](engine::Collider* c) {
      if (ExplosionRefs* b = ref.get()) Explode(c, b);
    });
  }
}

void ExplodeObjectsLogic::Explode(engine::Collider* collider, ExplosionRefs* explosion) {
  if (!collider) return;
  ArrowRefs* arrow = collider->gameObject()->GetComponent<ArrowRefs>();
  if (!arrow) return;
  switch (arrow->Type) {
    case EnumArrowType::Fire:
      FireArrowHitActions(explosion);
      break;
    case EnumArrowType::Holy:
      HolyArrowHitActions(explosion);
      break;
    case EnumArrowType::Magic:
      MagicArrowHitActions(explosion);
      break;
    case EnumArrowType::Tornado:
      if (arrow->isFirstSkillActive) TornadoArrowHitActions(explosion);
      break;
    default:
      break;
  }
}

void ExplodeObjectsLogic::FireArrowHitActions(ExplosionRefs* explosion) {
  if (audioFeature) audioFeature->PlaySound(EnumSound::BarelExplode);
  Explosion(explosion);
}

void ExplodeObjectsLogic::HolyArrowHitActions(ExplosionRefs* explosion) {
  if (audioFeature) audioFeature->PlaySound(EnumSound::BarelExplode);
  Explosion(explosion);
}

void ExplodeObjectsLogic::MagicArrowHitActions(ExplosionRefs* explosion) {
  if (audioFeature) audioFeature->PlaySound(EnumSound::MagicDamage);
  engine::Transform& t = explosion->transform();
  if (explosion->BarrelScale > 5) {
    engine::Tweens::Scale(t, glm::vec3(0.0f), 0.3f);  // gone, without a blast
    return;
  }
  engine::Tweens::Scale(t, t.localScale() + glm::vec3(0.2f), 0.3f);
  ++explosion->BarrelScale;
}

void ExplodeObjectsLogic::TornadoArrowHitActions(ExplosionRefs* explosion) {
  // The effect alone: no sound, no channel, nobody hurt. A fire tornado rises here (TornadoLogic).
  PlayExplosionEffect(explosion);
}

void ExplodeObjectsLogic::PlayExplosionEffect(ExplosionRefs* explosion) {
  engine::SceneObject* model = explosion->Model.get();
  if (engine::ParticleSystem* fx = explosion->ExplosionEffect.get()) {
    if (model) fx->gameObject()->SetParent(model->parent(), true);
    fx->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    fx->Play(true);
  }
  engine::Ref<engine::SceneObject> ref(model);
  DelayedCallUtil::DelayedCall(
      this, 0.0f,
      [ref] {
        if (engine::SceneObject* m = ref.get()) m->SetActive(false);
      },
      false);
}

void ExplodeObjectsLogic::Explosion(ExplosionRefs* explosion) {
  PlayExplosionEffect(explosion);
  if (envFeature && envFeature->OnExplode.HasHandlers()) envFeature->OnExplode.Raise();
  engine::SceneObject* model = explosion->Model.get();
  const glm::vec3 center = model ? model->transform().position() : explosion->transform().position();
  ExploreEnemiesAround(
      center, explosion->DamagableTriggerRadius + static_cast<float>(explosion->BarrelScale) * kRadiusPerSwelling);
}

void ExplodeObjectsLogic::ExploreEnemiesAround(glm::vec3 center, float radius) {
  // The lists are kept from blast to blast; a blast set off by the damage of another (a handler
  // below) takes lists of its own.
  std::vector<engine::Collider*> ownHits;
  std::vector<engine::Ref<EnemyRefs>> ownVictims;
  const bool nested = blasting_;
  std::vector<engine::Collider*>& hits = nested ? ownHits : hits_;
  std::vector<engine::Ref<EnemyRefs>>& victims = nested ? ownVictims : victims_;
  blasting_ = true;
  engine::Physics::OverlapSphere(center, radius, hits);
  // Keep references: the death checks below build ragdolls and may change the world.
  victims.clear();
  for (engine::Collider* c : hits)
    if (EnemyRefs* e = c->gameObject()->GetComponent<EnemyRefs>()) victims.emplace_back(e);
  for (auto& ref : victims) {
    EnemyRefs* enemy = ref.get();
    if (!enemy) continue;
    enemy->healthPoints = 0;
    const glm::vec3 p = enemy->transform().position();
    const glm::vec3 away(p.x - center.x, p.y + 2.0f, p.z - center.z);
    // An enemy two units below the very centre has no direction away: it goes straight up.
    const glm::vec3 push = glm::length(away) > 1e-5f ? glm::normalize(away) : glm::vec3(0.0f, 1.0f, 0.0f);
    if (enemyFeature && enemyFeature->OnGetDamage.HasHandlers()) enemyFeature->OnGetDamage.Raise(enemy, push);
  }
  victims.clear();  // no enemy stays referenced from here
  blasting_ = nested;
}
