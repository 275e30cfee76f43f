/*
 * Turns a ground hit reported by the environment hub into a brief, damaging trigger. Awake finds
 * the hubs and OnEnable subscribes to the spawn event; each event runs SpawnIceSpikes, which puts
 * a copy of the template into the level and routes its catcher to SpikesAction. That method
 * filters the colliders that enter and passes damage and a push on to the enemy hub.
 */
#include "game/env/IceSpikesLogic.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/env/IceSpikesRefs.h"
#include "game/feedback/AudioFeature.h"

void IceSpikesLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  levelFeature = s->Find<LevelFeature>();
  audioFeature = s->Find<AudioFeature>();
}

void IceSpikesLogic::OnEnable() {
  // The flag keeps a repeated enabling from adding a second handler, which would raise two sets of
  // spikes per hit. Without a hub it stays false, so a later enabling can still subscribe.
  if (subscribed_ || !envFeature) return;
  subscribed_ = true;
  envFeature->OnIceSpikesSpawn.Subscribe(this, [this](glm::vec3 p) { SpawnIceSpikes(p); });
}

void IceSpikesLogic::SpawnIceSpikes(glm::vec3 ArrowHitPosition) {
  const EnvSettings* s = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  if (!s || !level) return;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(s->IceSpikesPrefab);
  if (!tmpl) return;
  engine::SceneObject* object = scene()->Instantiate(*tmpl, level->gameObject(), ArrowHitPosition,
                                                     engine::Transform::Euler({270.0f, 0.0f, 0.0f}));
  IceSpikesRefs* spikes = object->GetComponent<IceSpikesRefs>();
  if (!spikes) {
    engine::Log::Error("ICE SPIKES: template '" + s->IceSpikesPrefab + "' has no IceSpikesRefs");
    scene()->Destroy(object);
    return;
  }
  if (CollisionCatcher* catcher = spikes->collisionCatcher.get())
    catcher->AddTriggerEnter(this, [this](engine::Collider* c) { SpikesAction(c); });
  // Switched on only after the catcher has its handler, so the first contacts are not missed. With
  // a fixed step of 0.02 s it goes off after 0.04 s; the Ref covers spikes destroyed before then.
  if (engine::Collider* c = spikes->Collider.get()) {
    c->SetEnabled(true);
    engine::Ref<engine::Collider> ref(c);
    DelayedCallUtil::DelayedCall(
        this, engine::Time::fixedDeltaTime * 2.0f,
        [ref] {
          if (ref) ref->SetEnabled(false);
        },
        false);
  }
  if (audioFeature) {
    audioFeature->PlaySound(EnumSound::IceSpikesSpawn);
    engine::Ref<AudioFeature> audio = audioFeature;
    DelayedCallUtil::DelayedCall(
        this, 1.9f,
        [audio] {
          if (audio) audio->PlaySound(EnumSound::IceExplode);
        },
        false);
  }
}

void IceSpikesLogic::SpikesAction(engine::Collider* EnemyCollider) {
  if (!EnemyCollider || !enemyFeature || !enemyFeature->Settings) return;
  engine::SceneObject* o = EnemyCollider->gameObject();
  if (!engine::LayerMask::IsOnLayer(o->layer(), enemyFeature->Settings->EnemyLayer)) return;
  EnemyRefs* enemy = o->GetComponent<EnemyRefs>();
  if (!enemy) return;
  // Handlers of OnGetDamage may destroy the enemy, so the pointer is read again from this Ref
  // before the push.
  engine::Ref<EnemyRefs> ref(enemy);
  enemy->healthPoints -= 1;
  enemyFeature->OnGetDamage.Raise(enemy, glm::vec3(0.0f));
  if (!(enemy = ref.get())) return;
  Ragdoll* ragdoll = enemy->ragdoll.get();
  if (!ragdoll || ragdoll->Parts.size() < 7 || !ragdoll->Parts[6]) return;
  // Health is already reduced here: an enemy that had 2 points survives with 1 and gets 10, one
  // that had 1 drops to 0 and gets only 2.5.
  const float force = enemy->healthPoints >= 1 ? 10.0f : 2.5f;
  enemyFeature->OnArrowKinematicReaction.Raise(enemy, ragdoll->Parts[6].get(), glm::vec3(0.0f, 1.0f, 0.0f) * force,
                                               true);
}
