#include "content/env/HazardTemplates.h"

#include "content/env/TornadoTemplate.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"
#include "game/env/ExplosionRefs.h"
#include "game/env/WaterRefs.h"

namespace content {
namespace {

// An effect that waits to be played (never on its own when its object wakes).
engine::ParticleSystem* Effect(engine::SceneObject& parent, const char* name, const engine::ParticleSettings& s,
                               glm::vec3 position = glm::vec3(0.0f)) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  auto* fx = o->AddComponent<engine::ParticleSystem>(s);
  fx->settings.playOnAwake = false;
  fx->settings.loop = false;
  return fx;
}

// A pond: a flat, translucent surface with a thin trigger box on the water layer. The levels
// scale X and Z to the pool's size; effects spread over the whole pool with that scale.
void BuildWater(engine::SceneObject& root) {
  root.SetLayer(engine::Layers::Water);
  auto* box = root.AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = glm::vec3(8.0f, 0.3f, 8.0f);
  auto* catcher = root.AddComponent<CollisionCatcher>();
  auto* refs = root.AddComponent<WaterRefs>();
  refs->collisionCatcher = catcher;
  refs->waterCollider = box;

  engine::SceneObject* surface = root.AddChild("Surface");
  surface->transform().SetLocalPosition({0.0f, 0.05f, 0.0f});
  surface->transform().SetLocalScale({0.8f, 1.0f, 0.8f});
  auto mat = engine::Material::Create("water", {0.25f, 0.55f, 0.85f, 0.7f});
  mat->transparent = true;
  mat->glossiness = 0.8f;
  refs->waterRenderer = surface->AddComponent<engine::MeshRenderer>(engine::Mesh::Plane(), mat);

  engine::ParticleSettings splash = engine::ParticleSystem::Preset(engine::ParticlePreset::Splash);
  refs->splashEffect = Effect(root, "Splash", splash);

  // Electrified water: a crackle over the whole surface for about as long as a shock lasts,
  // with bright arcs jumping up from it.
  engine::ParticleSettings crackle = engine::ParticleSystem::Preset(engine::ParticlePreset::Electric);
  crackle.shape = engine::ParticleShape::Box;
  crackle.boxSize = glm::vec3(7.0f, 0.1f, 7.0f);
  crackle.duration = 1.8f;
  crackle.emissionRate = 120.0f;
  crackle.maxParticles = 40;
  crackle.startSize = {0.12f, 0.25f};
  crackle.startSpeed = {0.5f, 2.5f};
  crackle.startLifetime = {0.1f, 0.3f};
  crackle.stretch = 0.12f;
  engine::ParticleSystem* shock = Effect(root, "Shock", crackle, {0.0f, 0.15f, 0.0f});
  engine::ParticleSettings arcs =
      engine::ParticleSystem::Preset(engine::ParticlePreset::Sparks, {0.55f, 0.85f, 1.0f, 1});
  arcs.shape = engine::ParticleShape::Box;
  arcs.boxSize = glm::vec3(6.0f, 0.1f, 6.0f);
  arcs.bursts = {{0.0f, 16}, {0.4f, 12}, {0.9f, 12}, {1.4f, 8}};
  arcs.duration = 1.5f;
  arcs.maxParticles = 24;
  arcs.startSize = {0.06f, 0.12f};
  Effect(*shock->gameObject(), "Arcs", arcs);
  refs->shockEffect = shock;
}

// An explosive barrel: red with a hazard band. The trigger sits on the model, so a barrel that
// has gone off is no longer there for arrows; the explosion effect leaves the model when it plays.
void BuildBarrel(engine::SceneObject& root) {
  root.SetLayer(engine::Layers::Barrel);
  auto* refs = root.AddComponent<ExplosionRefs>();
  refs->DamagableTriggerRadius = 3.0f;
  refs->BarrelScale = 0;

  engine::SceneObject* model = root.AddChild("Model");
  model->SetLayer(engine::Layers::Barrel);
  auto* capsule = model->AddComponent<engine::CapsuleCollider>();
  capsule->isTrigger = true;
  capsule->radius = 0.45f;
  capsule->height = 1.2f;
  capsule->center = glm::vec3(0.0f, 0.6f, 0.0f);
  refs->CollisionCatcher = model->AddComponent<CollisionCatcher>();
  refs->Model = model;

  engine::SceneObject* body = model->AddChild("Body");
  body->transform().SetLocalPosition({0.0f, 0.6f, 0.0f});
  body->transform().SetLocalScale({0.8f, 0.6f, 0.8f});
  auto* r = body->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                                     engine::Material::Create("barrel", {0.85f, 0.18f, 0.12f, 1}));
  r->castShadows = true;
  engine::SceneObject* band = model->AddChild("Band");
  band->transform().SetLocalPosition({0.0f, 0.8f, 0.0f});
  band->transform().SetLocalScale({0.84f, 0.08f, 0.84f});
  band->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                           engine::Material::Create("band", {1.0f, 0.85f, 0.15f, 1}));

  // The blast: a fireball, flying sparks and a column of smoke that outlasts them.
  engine::ParticleSettings blast = engine::ParticleSystem::Preset(engine::ParticlePreset::Explosion);
  blast.startSize = {0.8f, 1.5f};
  blast.startSpeed = {4.0f, 9.0f};
  engine::ParticleSystem* fx = Effect(*model, "Explosion", blast, {0.0f, 0.6f, 0.0f});
  engine::ParticleSettings sparks = engine::ParticleSystem::Preset(engine::ParticlePreset::Sparks);
  sparks.bursts = {{0.0f, 30}};
  sparks.maxParticles = 30;
  sparks.startSpeed = {6.0f, 12.0f};
  sparks.startLifetime = {0.4f, 0.8f};
  Effect(*fx->gameObject(), "Sparks", sparks);
  engine::ParticleSettings smoke = engine::ParticleSystem::Preset(engine::ParticlePreset::Smoke);
  smoke.duration = 1.2f;
  smoke.emissionRate = 14.0f;
  smoke.maxParticles = 18;
  smoke.startSize = {0.6f, 1.0f};
  smoke.endSize = 1.8f;
  smoke.startSpeed = {1.0f, 2.0f};
  smoke.startDelay = 0.15f;
  Effect(*fx->gameObject(), "Smoke", smoke);
  refs->ExplosionEffect = fx;
}

}  // namespace

void RegisterHazardTemplates() {
  engine::Assets::RegisterTemplate("Water", BuildWater);
  engine::Assets::RegisterTemplate("Barrel", BuildBarrel);
  RegisterTornadoTemplate();
}

}  // namespace content
