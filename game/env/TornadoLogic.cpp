/*
 * Runs tornadoes through spawning, transformation, collapse and reuse. An arrow either transforms
 * a tornado standing below it or raises a new one, whose two catchers then feed ChangeTornadoType
 * and AddEnemy. A routine per tornado counts AliveTimer down and calls DestroyTornado, which
 * settles the damage and shrinks it. The shrunken object goes to the spent_ list, from which
 * SpawnTornado takes it back before it instantiates another. The hub's ActiveTorndoList holds the
 * ones in play, and a negative AliveTimer marks one that has run out.
 */
#include "game/env/TornadoLogic.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/ArrowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/env/EffectReuse.h"
#include "game/env/TornadoRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/weapon/ArrowRefs.h"

namespace {

// A null collider counts as being on no layer, so callers need not test it first.
bool OnLayer(const engine::Collider* c, uint32_t mask) {
  return c && engine::LayerMask::IsOnLayer(c->gameObject()->layer(), mask);
}

// The arrow's tip: where its head effect sits.
glm::vec3 TipOf(const ArrowRefs* arrow) {
  if (engine::ParticleSystem* head = arrow->headEffect.get()) return head->transform().position();
  return arrow->transform().position();
}

}  // namespace

void TornadoLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  audioFeature = s->Find<AudioFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  // Room for the collapsed tornadoes kept under this object, made now rather than in a fight.
  spent_.reserve(kKeptRoom);
  gameObject()->ReserveChildren(kKeptRoom);
}

void TornadoLogic::OnEnable() {
  if (subscribed_) return;
  subscribed_ = true;
  if (envFeature)
    envFeature->OnTornadoSpawn.Subscribe(this, [this](engine::Collider* c, ArrowRefs* a) { TrySpawnTornado(c, a); });
  // This stops the lifetime routines too, so a tornado standing at that moment is no longer
  // counted down from here.
  if (levelFeature) levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

// A tornado under the arrow is looked for first, so a second arrow strengthens it instead of
// raising another on the same spot.
void TornadoLogic::TrySpawnTornado(engine::Collider* arrowHitCollider, ArrowRefs* arrow) {
  if (!arrow || !envFeature || !envFeature->Settings) return;
  const EnvSettings& settings = *envFeature->Settings;
  // Reaches about 1 unit below height 0: an arrow at height 3 casts 4 units down. At -1 or lower
  // the length is not positive and no ray is cast.
  const float length = arrow->transform().position().y + 1.0f;
  engine::RaycastHit hit;
  if (length > 0.0f &&
      engine::Physics::Raycast(TipOf(arrow), glm::vec3(0.0f, -1.0f, 0.0f), length, settings.TornadoLayer, hit)) {
    // The refs are expected on the direct parent of the collider that was hit.
    engine::SceneObject* root = hit.collider->gameObject()->parent();
    if (TornadoRefs* tornado = root ? root->GetComponent<TornadoRefs>() : nullptr) {
      // The arrow's own collider is passed, so the change is decided by the arrow's type. The
      // arrow is spent here even if the tornado cannot change.
      ChangeTornadoType(arrow->colisionCollider.get(), tornado);
      return;
    }
  }
  SpawnTornado(arrowHitCollider, arrow);
}

void TornadoLogic::SpawnTornado(engine::Collider* arrowHitCollider, ArrowRefs* arrow) {
  const EnvSettings& settings = *envFeature->Settings;
  if (audioFeature) audioFeature->PlaySound(EnumSound::TornadoDefault);
  const glm::vec3 tip = TipOf(arrow);
  // Fallback when no ground is found: the spot below the tip at height 0.
  glm::vec3 point(tip.x, 0.0f, tip.z);
  // An arrow in the ground already marks the spot. After hitting anything else, such as a barrel
  // or water, the ground below the tip is searched for.
  if (OnLayer(arrowHitCollider, settings.GroundLayer)) {
    point = tip;
  } else {
    engine::RaycastHit hit;
    const float length = arrow->transform().position().y + 1.0f;
    if (length > 0.0f && engine::Physics::Raycast(tip, glm::vec3(0.0f, -1.0f, 0.0f), length, settings.GroundLayer, hit))
      point = hit.point;
  }

  engine::SceneObject* prefab = engine::Assets::GetTemplate(settings.TornadoPrefab);
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  if (!prefab) {
    engine::Log::Error("ENV: tornado template '" + settings.TornadoPrefab +
                       "' (EnvSettings.TornadoPrefab) is not registered");
    return;
  }
  bool reused = false;
  // A spent tornado is preferred, since it saves building the whole template again in the middle
  // of a fight.
  engine::SceneObject* object = TakeSpentTornado(*prefab, level ? level->gameObject() : nullptr, point);
  if (object)
    reused = true;
  else
    object =
        scene()->Instantiate(*prefab, level ? level->gameObject() : nullptr, point, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  TornadoRefs* tornado = object->GetComponent<TornadoRefs>();
  if (!tornado) {
    engine::Log::Error("ENV: tornado template '" + settings.TornadoPrefab + "' has no TornadoRefs");
    return;
  }
  // Set before a possible change of type, which replaces this lifetime with its own. The zero
  // scale is the starting point for either growth tween.
  tornado->AliveTimer = settings.DefaultTornadoLiveTime;
  object->transform().SetLocalScale(glm::vec3(0.0f));

  // A barrel or water turns the new tornado at once, but only for an arrow with its skill.
  // ChangeTornadoType then starts its own growth, so the default one is left out.
  const bool fromEnvironment =
      OnLayer(arrowHitCollider, settings.BarelLayer) || OnLayer(arrowHitCollider, settings.WaterLayer);
  if (fromEnvironment && arrow->isFirstSkillActive)
    ChangeTornadoType(arrowHitCollider, tornado);  // grows straight into a fire or ice tornado
  else
    engine::Tweens::Scale(object->transform(), glm::vec3(1.0f), 0.3f);

  auto& list = envFeature->ActiveTorndoList;
  // Tornadoes destroyed along with their level never pass through DestroyTornado, so their dead
  // references are cleared out here.
  list.erase(std::remove_if(list.begin(), list.end(), [](const engine::Ref<TornadoRefs>& r) { return !r; }),
             list.end());
  list.emplace_back(tornado);
  if (!reused) {
    SubscribeTornado(tornado);                     // a reused one keeps its catchers' handlers
    tornado->EnemiesInTornado.reserve(kKeptRoom);  // kept with the tornado for its later rises
  }
  // Started last, when the timer has its final value. A reused tornado's earlier routine has
  // already ended, so just one counts it down.
  StartCoroutine(CheckTornadoAliveStatus(engine::Ref<TornadoRefs>(tornado)));
}

// The handlers hold a Ref and stay with the catchers for the object's whole life. Subscribing
// again on reuse would make each contact count twice.
void TornadoLogic::SubscribeTornado(TornadoRefs* tornado) {
  engine::Ref<TornadoRefs> ref(tornado);
  if (CollisionCatcher* funnel = tornado->TornadoCather.get())
    funnel->AddTriggerEnter(this, [this, ref](engine::Collider* c) {
      if (TornadoRefs* t = ref.get()) ChangeTornadoType(c, t);
    });
  if (CollisionCatcher* ground = tornado->GroundCather.get())
    ground->AddTriggerEnter(this, [this, ref](engine::Collider* c) {
      if (TornadoRefs* t = ref.get()) AddEnemy(c, t);
    });
}

// The timer is tested before it is lowered, and 0 still counts as alive. If the period were 0.5, a
// timer of 1.0 would be seen as 1.0, 0.5, 0.0 and -0.5, ending the tornado after 1.5 s. A new
// value written meanwhile by a change of type simply extends the count.
engine::Routine TornadoLogic::CheckTornadoAliveStatus(engine::Ref<TornadoRefs> tornado) {
  while (TornadoRefs* t = tornado.get()) {
    if (t->AliveTimer < 0.0f) {
      DestroyTornado(t);
      co_return;
    }
    t->AliveTimer -= kAliveCheckPeriod;
    co_await engine::WaitForSeconds(kAliveCheckPeriod);
  }
}

// Only a default tornado can change, so the first element to reach it decides and later ones are
// ignored.
void TornadoLogic::ChangeTornadoType(engine::Collider* enterCollider, TornadoRefs* tornado) {
  if (!enterCollider || !tornado || tornado->Type != EnumTornadoType::Default || !envFeature->Settings) return;
  const EnvSettings& settings = *envFeature->Settings;
  // Without arrow settings, the engine's own arrow layer serves as the mask.
  const uint32_t arrowLayer = arrowFeature && arrowFeature->Settings ? arrowFeature->Settings->ArrowLayer
                                                                     : engine::LayerMask::Bit(engine::Layers::Arrow);
  if (OnLayer(enterCollider, arrowLayer)) {
    // Looked for on the collider's own object only; an arrow layer collider without it changes
    // nothing.
    const ArrowRefs* arrow = enterCollider->gameObject()->GetComponent<ArrowRefs>();
    if (!arrow) return;
    switch (arrow->Type) {
      case EnumArrowType::Fire:
        NewTypeTornadoActivate(tornado, EnumTornadoType::Fire, settings.ElementalTornadoScale,
                               settings.ElementalTornadoLiveTime);
        break;
      case EnumArrowType::Ice:
        NewTypeTornadoActivate(tornado, EnumTornadoType::Ice, settings.ElementalTornadoScale,
                               settings.ElementalTornadoLiveTime);
        break;
      case EnumArrowType::Electro:
        NewTypeTornadoActivate(tornado, EnumTornadoType::Electro, settings.ElementalTornadoScale,
                               settings.ElementalTornadoLiveTime);
        break;
      case EnumArrowType::Tornado:
        NewTypeTornadoActivate(tornado, EnumTornadoType::Big, settings.BigTornadoScale, settings.BigTornadoLiveTime);
        break;
      default:
        break;
    }
  } else if (OnLayer(enterCollider, settings.BarelLayer)) {
    // Barrels and water have a scale setting of their own but share the elemental lifetime.
    NewTypeTornadoActivate(tornado, EnumTornadoType::Fire, settings.ElementalTornadoFromEnviromentScale,
                           settings.ElementalTornadoLiveTime);
  } else if (OnLayer(enterCollider, settings.WaterLayer)) {
    NewTypeTornadoActivate(tornado, EnumTornadoType::Ice, settings.ElementalTornadoFromEnviromentScale,
                           settings.ElementalTornadoLiveTime);
  }
}

// Swaps the visible child, then the state, then the size. Enemies caught earlier are tossed again
// at the end, so they get the new element as well.
void TornadoLogic::NewTypeTornadoActivate(TornadoRefs* tornado, EnumTornadoType Type, float Scale, float AliveTime) {
  if (engine::SceneObject* o = tornado->DefaultTornado.get()) o->SetActive(false);
  EnumSound sound = EnumSound::TornadoDefault;
  engine::SceneObject* visual = nullptr;
  switch (Type) {
    case EnumTornadoType::Fire:
      sound = EnumSound::TornadoFire;
      visual = tornado->FireTornado.get();
      break;
    case EnumTornadoType::Ice:
      sound = EnumSound::TornadoIce;
      visual = tornado->IceTornado.get();
      break;
    case EnumTornadoType::Electro:
      sound = EnumSound::TornadoElectro;
      visual = tornado->ElectroTornado.get();
      break;
    case EnumTornadoType::Big:
      sound = EnumSound::TornadoBig;
      visual = tornado->BigTornado.get();
      break;
    default:
      break;
  }
  if (Type != EnumTornadoType::Default && Type != EnumTornadoType::None) {
    if (audioFeature) audioFeature->PlaySound(sound);
    if (visual) visual->SetActive(true);
  }
  // Both must be set before the toss below: AddElementalEffect picks the effect by Type and
  // derives its duration from AliveTimer.
  tornado->Type = Type;
  tornado->AliveTimer = AliveTime;

  engine::Transform& t = tornado->transform();
  engine::Tweens::Kill(&t);  // the default growth, if it is still under way
  engine::Ref<TornadoRefs> ref(tornado);
  // The ground catcher stays on during these 0.2 s, so enemies reached by the growing tornado are
  // still taken in.
  engine::Tweens::Scale(t, glm::vec3(Scale), 0.2f).OnComplete([ref] {
    // Grown into its new kind, it catches nobody more.
    if (TornadoRefs* grown = ref.get())
      if (engine::Collider* ground = grown->GroundCollider.get()) ground->SetEnabled(false);
  });
  TossEnemiesInTornado(tornado);
}

void TornadoLogic::AddEnemy(engine::Collider* entryCollider, TornadoRefs* tornado) {
  if (!entryCollider) return;
  // The layer is not checked: having EnemyRefs on the collider's own object is what makes it an
  // enemy.
  EnemyRefs* enemy = entryCollider->gameObject()->GetComponent<EnemyRefs>();
  if (!enemy) return;
  // Listed before the toss, so handlers already find the enemy among the caught ones, and the
  // final damage reaches it.
  tornado->EnemiesInTornado.emplace_back(enemy);
  TossEnemyInTornado(enemy, tornado);
}

void TornadoLogic::TossEnemiesInTornado(TornadoRefs* tornado) {
  // By index: a toss never adds to the list, but its handlers may run arbitrary code.
  for (size_t i = 0; i < tornado->EnemiesInTornado.size(); ++i)
    if (EnemyRefs* enemy = tornado->EnemiesInTornado[i].get()) TossEnemyInTornado(enemy, tornado);
}

void TornadoLogic::TossEnemyInTornado(EnemyRefs* enemy, TornadoRefs* tornado) {
  // Comes before the element is applied, so it concerns only enemies frozen earlier and not those
  // this ice tornado is about to freeze.
  if (enemy->isFreeze && enemyFeature->OnFreezeDead.HasHandlers()) enemyFeature->OnFreezeDead.Raise(enemy, false);
  AddElementalEffect(tornado, enemy);
  if (enemyFeature->OnTornadoTossReaction.HasHandlers()) enemyFeature->OnTornadoTossReaction.Raise(enemy, tornado);
}

// Enemies of the tornado's own element are left out. Fire and shock last 1 s longer than the
// remaining lifetime: with 4 s left the effect gets 5 s, so it does not run out while the enemy is
// still carried.
void TornadoLogic::AddElementalEffect(TornadoRefs* tornado, EnemyRefs* enemy) {
  switch (tornado->Type) {
    case EnumTornadoType::Fire:
      if (enemy->type != EnumEnemyType::Fire && enemyFeature->OnFireEnemy.HasHandlers())
        enemyFeature->OnFireEnemy.Raise(enemy, tornado->AliveTimer + 1.0f);
      break;
    case EnumTornadoType::Ice:
      if (enemy->type != EnumEnemyType::Ice && enemyFeature->OnFreezeEnemy.HasHandlers())
        enemyFeature->OnFreezeEnemy.Raise(enemy, false);
      break;
    case EnumTornadoType::Electro:
      if (enemy->type != EnumEnemyType::Electro && enemyFeature->OnShockEnemy.HasHandlers())
        enemyFeature->OnShockEnemy.Raise(enemy, tornado->AliveTimer + 1.0f);
      break;
    default:
      break;  // a default or big tornado only carries
  }
}

// Names the enemy type that survives the collapse with lighter damage. A big tornado shares the
// ice entry; a default one needs none, because TornadoDestroyEffect treats it as mild for
// everybody.
EnumEnemyType TornadoLogic::GetImmunityEnemy(const TornadoRefs* tornado) {
  switch (tornado->Type) {
    case EnumTornadoType::Fire:
      return EnumEnemyType::Fire;
    case EnumTornadoType::Ice:
    case EnumTornadoType::Big:
      return EnumEnemyType::Ice;
    case EnumTornadoType::Electro:
      return EnumEnemyType::Electro;
    default:
      return EnumEnemyType::None;
  }
}

// Damage comes first, while the list of caught enemies is intact. The tornado then leaves the
// active list and loses its colliders, so nothing can enter or transform it during the 0.3 s in
// which it shrinks.
void TornadoLogic::DestroyTornado(TornadoRefs* tornado) {
  TornadoDestroyEffect(tornado);
  auto& list = envFeature->ActiveTorndoList;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [tornado](const engine::Ref<TornadoRefs>& r) { return !r || r.get() == tornado; }),
             list.end());
  if (engine::Collider* c = tornado->GroundCollider.get()) c->SetEnabled(false);
  if (engine::Collider* c = tornado->TornadoCollider.get()) c->SetEnabled(false);
  // A growth tween still running would work against the shrinking and could call its completion
  // later.
  engine::Tweens::Kill(&tornado->transform());
  engine::Ref<TornadoLogic> self(this);
  engine::Ref<TornadoRefs> ref(tornado);
  engine::Tweens::Scale(tornado->transform(), glm::vec3(0.0f), 0.3f).OnComplete([self, ref] {
    if (TornadoLogic* logic = self.get())
      if (TornadoRefs* t = ref.get()) logic->KeepSpentTornado(t);
  });
}

// Accepts only a tornado whose time has run out and which is no longer listed as active, so one
// that is in play again is never put to sleep.
void TornadoLogic::KeepSpentTornado(TornadoRefs* tornado) {
  auto& list = envFeature->ActiveTorndoList;
  if (tornado->AliveTimer >= 0.0f ||
      std::find(list.begin(), list.end(), engine::Ref<TornadoRefs>(tornado)) != list.end())
    return;
  engine::SceneObject* object = tornado->gameObject();
  object->SetActive(false);
  // Moved from the level to this object, so that removing the level does not take the kept copy
  // with it. The time stored next is what kReuseAfter is measured against.
  object->SetParent(gameObject(), true);
  spent_.push_back({engine::Ref<TornadoRefs>(tornado), engine::Time::time});
}

// Walks the list from the longest kept and returns the first tornado that can be restored, or
// null, in which case the caller instantiates one. Entries that are gone or cannot be restored are
// dropped on the way.
engine::SceneObject* TornadoLogic::TakeSpentTornado(const engine::SceneObject& prefab, engine::SceneObject* parent,
                                                    glm::vec3 point) {
  const TornadoRefs* fresh = prefab.GetComponent<TornadoRefs>();
  for (size_t i = 0; i < spent_.size(); ++i) {
    TornadoRefs* tornado = spent_[i].tornado.get();
    // One spent too recently stays in the list for a later call. A destroyed one gives null, skips
    // this test and is erased below.
    if (tornado && engine::Time::time - spent_[i].since < kReuseAfter) continue;
    engine::SceneObject* object = tornado ? tornado->gameObject() : nullptr;
    spent_.erase(spent_.begin() + static_cast<std::ptrdiff_t>(i));
    // Steps back because the erase moved the next entry into this place. At index 0 the unsigned
    // value wraps round and the loop's increment brings it back to 0.
    --i;
    if (!object || !fresh) continue;
    if (!EffectReuse::RestoreFromTemplate(*object, prefab)) {
      // Not of the template's shape any more (its parts changed in play): it cannot pass for a new
      // copy, and nothing will take it later either.
      scene()->Destroy(object);
      continue;
    }
    // Ends any tween left on the transform before the tornado is placed, since it would go on
    // changing the new one.
    engine::Tweens::Kill(&object->transform());
    // The play state is reset from the template. A leftover Fire type, for example, would make
    // ChangeTornadoType refuse every change. Clearing the enemy list keeps its reserved room.
    tornado->Type = fresh->Type;
    tornado->AliveTimer = fresh->AliveTimer;
    tornado->EnemiesInTornado.clear();
    // As a new copy comes: last under its parent, placed, then awake.
    object->SetParent(parent, false);
    object->transform().SetPosition(point);
    object->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Follows the template's own flag, so a template stored inactive also gives an inactive
    // tornado, just as a new copy would be.
    object->SetActive(prefab.activeSelf());
    return object;
  }
  return nullptr;
}

// A default tornado takes 2 points from everyone it caught. The other kinds kill, except for the
// spared type, which loses 2 as well: at 5 health a fire enemy leaves a fire tornado with 3, an
// ice enemy with 0.
void TornadoLogic::TornadoDestroyEffect(TornadoRefs* tornado) {
  const EnumEnemyType spared = GetImmunityEnemy(tornado);
  const bool mild = tornado->Type == EnumTornadoType::Default;
  // Goes by index and reads the size each time, because damage handlers run inside the loop and
  // may touch the list.
  for (size_t i = 0; i < tornado->EnemiesInTornado.size(); ++i) {
    EnemyRefs* enemy = tornado->EnemiesInTornado[i].get();
    if (!enemy) continue;
    if (mild || enemy->type == spared)
      enemy->healthPoints -= 2;
    else
      enemy->healthPoints = 0;
    // Raised after the health is written, so the handlers can tell a death from a wound.
    if (enemyFeature->OnGetDamage.HasHandlers()) enemyFeature->OnGetDamage.Raise(enemy, glm::vec3(0.0f));
  }
}
