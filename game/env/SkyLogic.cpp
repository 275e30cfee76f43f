/*
 * Replaces the sky at each level spawn and turns skill arrows that reach it into attacks from
 * above. TryInitSkyCollision loads the template, stores its refs in the environment hub and routes
 * its catcher to SkyHitActions, which branches on the arrow's type. Default and electro arrows
 * start routines that wait briefly and then look up the current stage and the boss, so they act on
 * whoever is there at that moment. Health is lowered directly here, and the enemy and boss hubs
 * are told through events.
 */
#include "game/env/SkyLogic.h"

#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/BossFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/RandomHelper.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/env/SkyRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/weapon/ArrowRefs.h"

namespace {

// The part a bolt strikes: the chest of the humanoid layout every enemy and the boss share.
constexpr size_t kStrikePart = 6;

// Needs at least seven parts, since the index is 6. A null result is a normal answer:
// StrikeWithLightning then shows no bolt, while the caller's damage still counts.
engine::SceneObject* StrikePartOf(Ragdoll* ragdoll) {
  if (!ragdoll || ragdoll->Parts.size() <= kStrikePart) return nullptr;
  RagdollPartRefs* part = ragdoll->Parts[kStrikePart].get();
  return part ? part->gameObject() : nullptr;
}

// The sky's effects are shared and replayed, so each is moved first and started afterwards;
// otherwise it would begin at the place of its last use.
void MoveAndPlay(engine::ParticleSystem* fx, const glm::vec3& at) {
  if (!fx) return;
  fx->transform().SetPosition(at);
  fx->Play();
}

}  // namespace

void SkyLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  bossFeature = s->Find<BossFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  levelFeature = s->Find<LevelFeature>();
  audioFeature = s->Find<AudioFeature>();
  playerFeature = s->Find<PlayerFeature>();
  saveAndLoadDataFeature = s->Find<SaveAndLoadDataFeature>();
  barrageEnemies_.reserve(32);  // a stage's crowd
}

void SkyLogic::OnEnable() {
  if (subscribed_ || !levelFeature) return;
  subscribed_ = true;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { StartCoroutine(TryInitSkyCollision()); });
  // Stops every routine of this component, including a sky load still under way, not just barrages
  // and strikes.
  levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

engine::Routine SkyLogic::TryInitSkyCollision() {
  // The reference is cleared before the wait. Whatever it holds after the load was therefore put
  // there by another run of this routine.
  if (envFeature && envFeature->Sky) {
    scene()->Destroy(envFeature->Sky->gameObject());
    envFeature->Sky = nullptr;
  }
  auto request = engine::Assets::LoadTemplateAsync(kSkyKey);
  co_await request;
  if (!request.ok()) {
    engine::Log::Error("SKY: the sky '" + std::string(kSkyKey) + "' did not load: " + request.error());
    co_return;
  }
  // Looked up after the wait, because the player may have changed or gone while the template was
  // loading.
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!player || !envFeature) co_return;
  // A second spawn may have loaded its own sky meanwhile.
  if (envFeature->Sky) scene()->Destroy(envFeature->Sky->gameObject());
  engine::SceneObject* sky = scene()->Instantiate(*request.get(), player->gameObject());
  SkyRefs* refs = sky->GetComponent<SkyRefs>();
  if (!refs) {
    engine::Log::Error("SKY: the sky template has no SkyRefs");
    scene()->Destroy(sky);
    co_return;
  }
  // Stored before the catcher gets its handler, since SkyHitActions reads the sky from the hub,
  // and before OnSkyLoaded, so that its listeners find the new sky in place.
  envFeature->Sky = refs;
  if (CollisionCatcher* catcher = refs->collisionCatcher.get())
    catcher->AddTriggerEnter(this, [this](engine::Collider* c) { SkyHitActions(c); });
  envFeature->OnSkyLoaded.Raise();
}

void SkyLogic::SkyHitActions(engine::Collider* col) {
  if (!col || !envFeature) return;
  engine::SceneObject* hitter = col->gameObject();
  ArrowRefs* arrow = hitter->GetComponent<ArrowRefs>();
  // The collider that touched the sky may sit on a child of the arrow, so the parents are searched
  // as well.
  if (!arrow) arrow = hitter->GetComponentInParent<ArrowRefs>();
  SkyRefs* sky = envFeature->Sky.get();
  // Arrows without an active first skill pass through with no effect.
  if (!arrow || !sky || !arrow->isFirstSkillActive) return;
  const glm::vec3 at = arrow->transform().position();
  switch (arrow->Type) {
    case EnumArrowType::Magic:
      envFeature->OnChangeDayTime.Raise(&arrow->transform());
      break;
    case EnumArrowType::Electro:
      MoveAndPlay(sky->ElectroArrowHitEffect.get(), at);
      // The source is set before the routine starts, because the strikes 0.15 s later, and the
      // copies made for further targets, all begin from it.
      if (engine::LightningBolt* bolt = sky->Lightning.get()) bolt->source = arrow->gameObject();
      StartCoroutine(ElectroArrowActions());
      break;
    case EnumArrowType::Default: {
      if (!sky->DefaultArrowHitEffects.empty()) {
        // Draws an index from 0 to size - 1, hence the check for an empty list before it.
        const int i = RandomHelper::Random(static_cast<int>(sky->DefaultArrowHitEffects.size()));
        MoveAndPlay(sky->DefaultArrowHitEffects[static_cast<size_t>(i)].get(), at);
      }
      StartCoroutine(DefaultArrowActions());
      if (audioFeature) {
        audioFeature->PlaySound(EnumSound::DefaultHitSky);
        engine::Ref<AudioFeature> audio = audioFeature;
        // The sound of the volley follows the hit sound after 0.7 s, and which of the two variants
        // plays is drawn only then.
        DelayedCallUtil::DelayedCall(
            this, 0.7f,
            [audio] {
              if (audio)
                audio->PlaySound(RandomHelper::Random(0.5f) ? EnumSound::ArrowBarage_1 : EnumSound::ArrowBarage_2);
            },
            false);
      }
      break;
    }
    default:
      break;  // the arrow flies on
  }
}

glm::vec3 SkyLogic::StageCentre(const EnemyStageRefs& stage) {
  // A camp's own origin is its stop position, where the player stands: the barrage falls on the
  // middle of the camp's enemies instead.
  glm::vec3 sum(0.0f);
  int n = 0;
  // Counts every enemy that still exists, dead or alive. Enemies at (2, 0, 10) and (6, 3, 14) in a
  // stage at height 0 give (4, 0, 12).
  for (const engine::Ref<EnemyRefs>& e : stage.enemies)
    if (e) {
      sum += e->transform().position();
      ++n;
    }
  // With nobody left the stage's origin is used, which also avoids a division by zero.
  if (n == 0) return stage.transform().position();
  glm::vec3 centre = sum / static_cast<float>(n);
  // The height comes from the stage, so an enemy tossed into the air does not lift the barrage.
  centre.y = stage.transform().position().y;
  return centre;
}

// Returns null when the stage index lies outside the list or the stage object is gone; callers
// then skip their stage part but still handle the boss.
EnemyStageRefs* SkyLogic::CurrentStage() const {
  if (!enemyFeature) return nullptr;
  const int stage = enemyFeature->stage;
  if (stage < 0 || stage >= static_cast<int>(enemyFeature->stagesList.size())) return nullptr;
  return enemyFeature->stagesList[static_cast<size_t>(stage)].get();
}

// The effect starts 0.3 s after the hit, 10 units above the crowd, and the damage follows 0.3 s
// later when the arrows have had time to come down. The stage is looked up again after each wait,
// as it may have changed in between.
engine::Routine SkyLogic::DefaultArrowActions() {
  co_await engine::WaitForSeconds(0.3f);
  if (EnemyStageRefs* stage = CurrentStage()) {
    SkyRefs* sky = envFeature ? envFeature->Sky.get() : nullptr;
    if (sky) MoveAndPlay(sky->ArrowBarrage.get(), StageCentre(*stage) + glm::vec3(0.0f, 10.0f, 0.0f));
  }
  co_await engine::WaitForSeconds(0.3f);
  if (EnemyStageRefs* stage = CurrentStage()) {
    // The handlers may change the list (a transformation replaces its enemy): walk a copy, in a
    // list kept from barrage to barrage (one raised by a handler meanwhile takes a list of its own).
    std::vector<engine::Ref<EnemyRefs>> enemies;
    // Taking the member's storage lets assign reuse its capacity, so a crowd of up to 32 normally
    // needs no allocation.
    enemies.swap(barrageEnemies_);
    enemies.assign(stage->enemies.begin(), stage->enemies.end());
    for (const engine::Ref<EnemyRefs>& ref : enemies) {
      EnemyRefs* enemy = ref.get();
      if (!enemy) continue;
      Ragdoll* ragdoll = enemy->ragdoll.get();
      if (ragdoll && !ragdoll->Parts.empty()) {
        const int i = RandomHelper::Random(static_cast<int>(ragdoll->Parts.size()));
        // The downward push goes to a random part and comes before the life check, so bodies
        // already dead jolt too without losing health.
        if (RagdollPartRefs* part = ragdoll->Parts[static_cast<size_t>(i)].get())
          enemyFeature->OnArrowKinematicReaction.Raise(enemy, part, glm::vec3(0.0f, -1.0f, 0.0f) * 6.0f, true);
      }
      // A handler of the push may have destroyed or killed this enemy, so both are checked again
      // before the damage.
      enemy = ref.get();
      if (!enemy || !enemy->isAlive()) continue;
      enemy->healthPoints -= 1;
      enemyFeature->OnGetDamage.Raise(enemy, glm::vec3(0.0f));
    }
    // Emptied before it is handed back, so the kept list holds capacity but no references to old
    // enemies.
    enemies.clear();
    barrageEnemies_.swap(enemies);
  }
  BossRefs* boss = bossFeature ? bossFeature->boss.get() : nullptr;
  // The boss is hit independently of the stage, but only while alive and with isMove set.
  if (boss && boss->isAlive() && boss->isMove) {
    boss->heathPoints -= 1;
    bossFeature->OnBossGetDamage.Raise(boss);
  }
}

// The first target uses the sky's own bolt and the later ones use temporary copies. Retriggering
// the single bolt for a second target would move the first strike away from its victim.
void SkyLogic::StrikeWithLightning(engine::SceneObject* target, bool first) {
  SkyRefs* sky = envFeature ? envFeature->Sky.get() : nullptr;
  engine::LightningBolt* bolt = sky ? sky->Lightning.get() : nullptr;
  if (!bolt || !target) return;
  if (first) {
    bolt->destination = target;
    bolt->Trigger();
    return;
  }
  // One bolt shows one strike at a time: every further target of the same strike gets a copy
  // from the same source, gone once it has faded.
  engine::SceneObject* copy = scene()->Instantiate(*bolt->gameObject(), bolt->gameObject()->parent());
  // The object copied is the one that carries the bolt, so the copy has this component too.
  engine::LightningBolt* extra = copy->GetComponent<engine::LightningBolt>();
  extra->source = bolt->source;
  extra->destination = target;
  extra->Trigger();
  engine::Ref<engine::SceneObject> keep(copy);
  // The extra 0.1 s lets the copy finish before it is removed. The Ref covers a copy that has
  // already gone with its parent.
  DelayedCallUtil::DelayedCall(
      this, extra->duration + 0.1f,
      [keep] {
        if (engine::SceneObject* o = keep.get()) o->scene()->Destroy(o);
      },
      false);
}

engine::Routine SkyLogic::ElectroArrowActions() {
  co_await engine::WaitForSeconds(0.15f);
  if (audioFeature) audioFeature->PlaySound(EnumSound::ElectroHitSky);
  int struck = 0;
  BossRefs* boss = bossFeature ? bossFeature->boss.get() : nullptr;
  // The boss is served first and uses up one of the allowed targets.
  if (boss && boss->isAlive() && boss->isMove) {
    boss->heathPoints -= 1;
    StrikeWithLightning(StrikePartOf(boss->ragdoll.get()), struck == 0);
    ++struck;
    bossFeature->OnShockBoss.Raise(boss);
  }
  std::vector<engine::Ref<EnemyRefs>> candidates;
  if (EnemyStageRefs* stage = CurrentStage())
    for (const engine::Ref<EnemyRefs>& e : stage->enemies)
      if (e && e->isAlive()) candidates.push_back(e);
  // With the limit of 2 and the boss struck, room is 1: of five living enemies, four are removed
  // at random. The lower bound of 0 keeps a limit smaller than the number struck from turning
  // negative.
  const int room = std::max(0, MaxLightingShootCount - struck);
  while (static_cast<int>(candidates.size()) > room)
    candidates.erase(candidates.begin() + RandomHelper::Random(static_cast<int>(candidates.size())));
  const float shock = enemyFeature && enemyFeature->Settings ? enemyFeature->Settings->ShockDuration : 2.0f;
  for (const engine::Ref<EnemyRefs>& ref : candidates) {
    EnemyRefs* enemy = ref.get();
    if (!enemy) continue;
    // Health is lowered before any event, so the handlers see the new value.
    enemy->healthPoints -= 1;
    StrikeWithLightning(StrikePartOf(enemy->ragdoll.get()), struck == 0);
    ++struck;
    // An enemy not immune to electro goes to the shock event alone. An immune one loses the point
    // as well, but gets the immunity reaction if it survives, followed by the ordinary damage
    // event.
    if (enemy->ImmunityArrow() != EnumArrowType::Electro) {
      enemyFeature->OnShockEnemy.Raise(enemy, shock);
      continue;
    }
    if (enemy->isAlive()) enemyFeature->OnImmunityEnemy.Raise(enemy);
    // Read again because the immunity handlers may have removed the enemy.
    if ((enemy = ref.get())) enemyFeature->OnGetDamage.Raise(enemy, glm::vec3(0.0f));
  }
}
