/*
 * Drives a meteor from spawn to burst with tweens instead of physics. MeteorFalling, run by the
 * environment hub's spawn event, picks a random template, places it high above the hit point and
 * starts separate tweens for the shadow and the body. When the body's tween completes, it calls
 * Impact, which swaps the body for its fragments and reports the explosion. The tween callbacks
 * hold Refs, so a level removed during the fall leaves them nothing to act on.
 */
#include "game/env/MeteorLogic.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/RandomHelper.h"
#include "game/env/MeteorRefs.h"
#include "game/feedback/AudioFeature.h"

void MeteorLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  levelFeature = s->Find<LevelFeature>();
  audioFeature = s->Find<AudioFeature>();
}

void MeteorLogic::OnEnable() {
  // One subscription for the life of the component: a second handler would drop two meteors for
  // each arrow.
  if (subscribed_ || !envFeature) return;
  subscribed_ = true;
  envFeature->OnMeteorSpawn.Subscribe(this, [this](glm::vec3 p) { MeteorFalling(p); });
}

void MeteorLogic::MeteorFalling(glm::vec3 ArrowHitPosition) {
  if (audioFeature) audioFeature->PlaySound(EnumSound::MeteorFalling);
  const EnvSettings* s = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  if (!s || !level || s->MeteorPrefabs.empty()) return;
  const std::string& key = RandomHelper::RandomElement(s->MeteorPrefabs);
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
  if (!tmpl) return;  // the catalog has logged the unknown key
  engine::SceneObject* object =
      scene()->Instantiate(*tmpl, level->gameObject(), ArrowHitPosition + glm::vec3(0.0f, MeteorSpawHeight, 0.0f),
                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  MeteorRefs* meteor = object->GetComponent<MeteorRefs>();
  if (!meteor) {
    engine::Log::Error("METEOR: template '" + key + "' has no MeteorRefs");
    scene()->Destroy(object);
    return;
  }

  // With the default 2 s fall this is 1.35 s. The body falls 58 units at 29 per second, so the
  // shadow is complete when the meteor still has about 19 units to go.
  const float approach = MeteorFallTime * 0.675f;
  if (engine::SpriteRenderer* shadow = meteor->Shadow.get()) {
    // The shadow stays on the ground while the meteor falls toward it.
    engine::Transform& t = shadow->transform();
    // Moved to the level before it is placed, because a child of the body would be carried along
    // by the fall. The height of 0.1 is a world height, not an offset from the hit point.
    shadow->gameObject()->SetParent(level->gameObject(), true);
    const glm::vec3 p = t.position();
    t.SetPosition({p.x, 0.1f, p.z});
    engine::Ref<engine::SpriteRenderer> ref(shadow);
    // Darkens from whatever alpha the template gives up to 1. If the shadow is gone, the getter
    // returns the end value and the setter does nothing.
    engine::Tweens::To<float>([ref] { return ref ? ref->color.a : 1.0f; },
                              [ref](float a) {
                                if (ref) ref->color.a = a;
                              },
                              1.0f, approach)
        .SetTarget(shadow);
    engine::Tweens::Scale(t, glm::vec3(4.0f), approach);
  }

  engine::Transform& t = object->transform();
  engine::Ref<engine::Transform> body(&t);
  engine::Ref<MeteorRefs> ref(meteor);
  engine::Ref<MeteorLogic> self(this);
  // Writes only the height and reads x and z afresh at each step, so the fall is vertical and ends
  // level with the hit point.
  engine::Tweens::To<float>([body] { return body ? body->position().y : 0.0f; },
                            [body](float y) {
                              if (!body) return;
                              glm::vec3 p = body->position();
                              p.y = y;
                              body->SetPosition(p);
                            },
                            ArrowHitPosition.y, MeteorFallTime)
      .SetEase(engine::Ease::Linear)
      .SetTarget(&t)
      .OnComplete([self, ref] {
        if (MeteorLogic* logic = self.get())
          if (MeteorRefs* m = ref.get()) logic->Impact(m);
      });
}

void MeteorLogic::Impact(MeteorRefs* meteor) {
  if (engine::ParticleSystem* glow = meteor->AirGlowEffect.get()) glow->gameObject()->SetActive(false);
  if (engine::ParticleSystem* burst = meteor->MeteorFallEffect.get()) burst->Play();
  if (engine::SpriteRenderer* shadow = meteor->Shadow.get()) shadow->gameObject()->SetActive(false);
  // From here on the landed body no longer touches anything; only the fall itself does harm.
  if (engine::Collider* c = meteor->Collider.get()) c->SetEnabled(false);
  // The first fragment's parent stands for all of them. It is activated before the loop, so the
  // fragments are active when they receive spin and force.
  if (!meteor->MeteorParts.empty() && meteor->MeteorParts.front())
    if (engine::SceneObject* parent = meteor->MeteorParts.front()->gameObject()->parent()) parent->SetActive(true);
  for (auto& part : meteor->MeteorParts) {
    engine::Rigidbody* rb = part.get();
    if (!rb) continue;
    glm::vec3 axis(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                   engine::Random::Range(-1.0f, 1.0f));
    // The three draws can come out close to zero, where dividing by the length would give a
    // useless axis; up is used then. Normalising makes each fragment spin at the same rate of 40,
    // whatever was drawn.
    const float len = glm::length(axis);
    axis = len > 1e-4f ? axis / len : glm::vec3(0.0f, 1.0f, 0.0f);
    rb->SetAngularVelocity(axis * 40.0f);
    // Each fragment is pushed along its own forward axis, so the spread of the burst is set by how
    // the fragments are turned in the template.
    rb->AddForce(rb->transform().forward() * 800.0f, engine::ForceMode::Force);
  }
  // Hides just the mesh; the object itself stays active in the level.
  if (engine::MeshRenderer* r = meteor->MeshRenderer.get()) r->SetEnabled(false);
  // Raised last, when the meteor is already in its burst state. SlowMotionLogic is among the
  // listeners.
  if (envFeature) envFeature->OnExplode.Raise();
}
