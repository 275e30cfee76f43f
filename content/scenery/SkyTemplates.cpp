#include "content/scenery/SkyTemplates.h"

#include "content/scenery/SkyBackdrop.h"

#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/CollisionCatcher.h"
#include "game/env/SkyRefs.h"
#include "game/level/PlayerRefs.h"

namespace content {
namespace {

using engine::ParticlePreset;
using engine::ParticleSettings;
using engine::ParticleShape;
using engine::ParticleSystem;

ParticleSystem* Fx(engine::SceneObject& parent, const char* name, const ParticleSettings& s,
                   glm::vec3 position = glm::vec3(0.0f), glm::vec3 euler = glm::vec3(0.0f)) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalEulerAngles(euler);
  return o->AddComponent<ParticleSystem>(s);
}

ParticleSettings OneShot(ParticlePreset preset, glm::vec4 color) {
  ParticleSettings s = ParticleSystem::Preset(preset, color);
  s.playOnAwake = false;
  s.loop = false;
  return s;
}

// A puff where a default arrow vanishes into the sky: a white flash and a ring of feathers.
ParticleSettings SkyFlash(glm::vec4 color, int count, float size) {
  ParticleSettings s = OneShot(ParticlePreset::Burst, color);
  s.bursts = {{0.0f, count}};
  s.startSize = {size * 0.6f, size};
  s.startSpeed = {3.0f, 6.0f};
  s.startLifetime = {0.4f, 0.8f};
  s.endSize = 0.3f;
  s.blend = engine::ParticleBlend::Additive;
  return s;
}

// Arrows raining down from the barrage object (turned upside down, so its up is the world's down)
// over a square the size of a camp.
ParticleSettings BarrageArrows() {
  ParticleSettings s;
  s.playOnAwake = false;
  s.loop = false;
  s.duration = 0.55f;
  s.emissionRate = 190.0f;
  s.maxParticles = 120;
  s.shape = ParticleShape::Box;
  s.boxSize = {9.0f, 1.0f, 9.0f};
  s.startSpeed = {24.0f, 28.0f};
  s.startLifetime = {0.38f, 0.42f};  // falls the 10 metres to the ground
  s.startSize = {0.07f, 0.09f};
  s.startColorA = {0.25f, 0.17f, 0.1f, 1.0f};
  s.startColorB = {0.45f, 0.4f, 0.35f, 1.0f};
  s.endColor = {1.0f, 1.0f, 1.0f, 1.0f};
  s.stretch = 0.045f;  // about a metre long at full speed
  return s;
}

// Dust thrown up where the barrage lands.
ParticleSettings BarrageDust() {
  ParticleSettings s;
  s.playOnAwake = false;
  s.loop = false;
  s.duration = 0.5f;
  s.startDelay = 0.4f;
  s.emissionRate = 60.0f;
  s.maxParticles = 40;
  s.shape = ParticleShape::Box;
  s.boxSize = {8.0f, 0.2f, 8.0f};
  s.startSpeed = {0.5f, 1.5f};
  s.startLifetime = {0.6f, 1.0f};
  s.startSize = {0.5f, 0.9f};
  s.endSize = 2.0f;
  s.startColorA = {0.75f, 0.68f, 0.55f, 0.7f};
  s.startColorB = {0.6f, 0.55f, 0.45f, 0.6f};
  s.drag = 1.5f;
  return s;
}

// Precipitation falling through a box above the player, its particles left where they fell.
ParticleSettings Precipitation(glm::vec4 a, glm::vec4 b, float rate, int max, glm::vec2 speed, glm::vec2 size,
                               float stretch, float lifetime) {
  ParticleSettings s;
  s.loop = true;
  s.playOnAwake = true;
  s.duration = 1.0f;
  s.emissionRate = rate;
  s.maxParticles = max;
  s.shape = ParticleShape::Box;
  s.boxSize = {26.0f, 1.0f, 30.0f};
  s.startSpeed = speed;
  s.startLifetime = {lifetime * 0.9f, lifetime};
  s.startSize = size;
  s.startColorA = a;
  s.startColorB = b;
  s.endColor = {1.0f, 1.0f, 1.0f, 0.6f};
  s.stretch = stretch;
  return s;
}

engine::SceneObject* Weather(engine::SceneObject& root, const char* name, const ParticleSettings& s) {
  // Over the player's head and ahead of it, so the drops cross the whole view; the box is turned
  // upside down so the particles' up is the world's down.
  engine::SceneObject* o = root.AddChild(name);
  o->transform().SetLocalPosition({0.0f, 9.0f, 13.0f});
  o->transform().SetLocalEulerAngles({180.0f, 0.0f, 0.0f});
  o->AddComponent<ParticleSystem>(s);
  o->SetActive(false);
  return o;
}

void RegisterSkyBox(const char* key, glm::vec4 top, glm::vec4 horizon, glm::vec4 bottom, glm::vec4 sun) {
  engine::Assets::RegisterTemplate(key, [=](engine::SceneObject& root) {
    auto m = engine::Material::Create(key);
    m->SetColor("_TopColor", top);
    m->SetColor("_HorizonColor", horizon);
    m->SetColor("_BottomColor", bottom);
    m->SetColor("_SunColor", sun);
    auto* r = root.AddComponent<engine::MeshRenderer>(engine::Mesh::Quad(), m);
    r->SetEnabled(false);  // an asset, never drawn itself
  });
}

}  // namespace

void RegisterSkyTemplates() {
  RegisterSkyBox("DaySkyBox", {0.36f, 0.62f, 0.95f, 1.0f}, {0.80f, 0.90f, 1.0f, 1.0f}, {0.72f, 0.84f, 0.95f, 1.0f},
                 {1.0f, 0.95f, 0.8f, 1.0f});
  // Night: deep blue overhead, a violet glow low down and a pale moon where the sun stood.
  RegisterSkyBox("NightSkyBox", {0.02f, 0.03f, 0.1f, 1.0f}, {0.16f, 0.15f, 0.34f, 1.0f}, {0.08f, 0.09f, 0.2f, 1.0f},
                 {0.75f, 0.8f, 1.0f, 0.7f});

  // Hung under the player (at eye height), so it moves and turns with the player.
  engine::Assets::RegisterTemplate("Sky", [](engine::SceneObject& root) {
    root.SetLayer(engine::Layers::Sky);
    auto* refs = root.AddComponent<SkyRefs>();
    // A slab of air from 6 m above the eyes upward, reaching far ahead and to the sides: an arrow
    // aimed above the horizon enters it; a shot at anything on the ground never does.
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->center = {0.0f, 26.0f, 50.0f};
    box->size = {200.0f, 40.0f, 200.0f};
    auto* rb = root.AddComponent<engine::Rigidbody>();
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    refs->SkyCollider = box;
    refs->collisionCatcher = root.AddComponent<CollisionCatcher>();

    refs->DefaultArrowHitEffects.emplace_back(Fx(root, "HitFlash", SkyFlash({1.0f, 0.97f, 0.85f, 1.0f}, 40, 2.0f)));
    {
      ParticleSettings feathers = OneShot(ParticlePreset::Sparks, {1.0f, 1.0f, 1.0f, 1.0f});
      feathers.bursts = {{0.0f, 30}};
      feathers.shape = ParticleShape::Sphere;
      feathers.startSpeed = {4.0f, 8.0f};
      feathers.startSize = {0.25f, 0.4f};
      feathers.startLifetime = {0.5f, 0.9f};
      feathers.stretch = 0.03f;
      refs->DefaultArrowHitEffects.emplace_back(Fx(root, "HitFeathers", feathers));
    }

    ParticleSystem* barrage = Fx(root, "ArrowBarrage", BarrageArrows(), {}, {180.0f, 0.0f, 0.0f});
    // Below the turned-over barrage, its local up is 10 m down: the ground of the camp.
    Fx(*barrage->gameObject(), "Dust", BarrageDust(), {0.0f, 10.0f, 0.0f}, {180.0f, 0.0f, 0.0f});
    refs->ArrowBarrage = barrage;

    engine::SceneObject* lightning = root.AddChild("Lightning");
    auto* bolt = lightning->AddComponent<engine::LightningBolt>();
    bolt->segments = 16;
    bolt->jaggedness = 0.07f;
    bolt->width = 0.16f;
    bolt->duration = 0.4f;
    bolt->color = {0.8f, 0.92f, 1.0f, 1.0f};
    refs->Lightning = bolt;

    refs->ElectroArrowHitEffect = Fx(root, "ElectroHit", SkyFlash({0.55f, 0.8f, 1.0f, 1.0f}, 50, 2.2f));
    refs->MagicNightArrowHitEffect = Fx(root, "MagicNightHit", SkyFlash({0.55f, 0.35f, 1.0f, 1.0f}, 60, 2.5f));
    refs->MagicDayArrowHitEffect = Fx(root, "MagicDayHit", SkyFlash({1.0f, 0.85f, 0.35f, 1.0f}, 60, 2.5f));

    // A soft disc that swells to cover the sky while the sky box changes; it wears the colour of
    // the coming sky.
    // Seen far behind the level along the same line, so it covers the sky and not the scenery.
    engine::SceneObject* mask = root.AddChild("SkyBoxHiderMask");
    mask->transform().SetLocalScale(glm::vec3(0.0f));
    engine::SceneObject* backdrop = mask->AddChild("Backdrop");
    auto* disc = backdrop->AddComponent<engine::SpriteRenderer>();
    disc->shape = engine::SpriteShape::Disc;
    disc->billboard = true;
    disc->size = {2.0f, 2.0f};
    disc->sortingOrder = -10;
    mask->AddComponent<SkyBackdrop>()->sprite = disc;
    mask->SetActive(false);
    refs->SkyBoxHiderMask = mask;
  });
}

void AddPlayerSkyParts(engine::SceneObject& root, engine::SceneObject& camera, PlayerRefs& refs) {
  // The weathers. Rain is the one levels switch on; snow and leaves stand beside it.
  refs.Weathers.emplace_back(Weather(root, "Leaves",
                                     Precipitation({0.85f, 0.55f, 0.15f, 1.0f}, {0.55f, 0.7f, 0.2f, 1.0f}, 14.0f, 40,
                                                   {1.0f, 2.0f}, {0.1f, 0.16f}, 0.0f, 5.0f)));
  refs.Weathers.emplace_back(Weather(root, "Rain",
                                     Precipitation({0.7f, 0.78f, 0.9f, 0.55f}, {0.85f, 0.9f, 1.0f, 0.45f}, 260.0f, 260,
                                                   {17.0f, 20.0f}, {0.025f, 0.035f}, 0.035f, 0.9f)));
  refs.Weathers.emplace_back(Weather(root, "Snow",
                                     Precipitation({1.0f, 1.0f, 1.0f, 0.9f}, {0.85f, 0.92f, 1.0f, 0.8f}, 60.0f, 220,
                                                   {1.5f, 2.5f}, {0.07f, 0.12f}, 0.0f, 4.0f)));
  // The alternatives a magic arrow in water brings: a storm, a snowfall and drifting sparks.
  refs.WeathersAltrnative.emplace_back(
      Weather(root, "Storm",
              Precipitation({0.6f, 0.66f, 0.8f, 0.6f}, {0.75f, 0.8f, 0.95f, 0.5f}, 380.0f, 360, {24.0f, 28.0f},
                            {0.03f, 0.04f}, 0.04f, 0.65f)));
  refs.WeathersAltrnative.emplace_back(Weather(root, "Blizzard",
                                               Precipitation({1.0f, 1.0f, 1.0f, 0.95f}, {0.8f, 0.9f, 1.0f, 0.85f},
                                                             120.0f, 320, {3.0f, 4.5f}, {0.08f, 0.14f}, 0.0f, 2.6f)));
  {
    ParticleSettings embers = Precipitation({1.0f, 0.6f, 0.2f, 1.0f}, {1.0f, 0.85f, 0.4f, 1.0f}, 30.0f, 120,
                                            {-1.5f, -0.6f}, {0.06f, 0.1f}, 0.0f, 5.0f);
    embers.blend = engine::ParticleBlend::Additive;
    engine::SceneObject* o = Weather(root, "Embers", embers);
    o->transform().SetLocalPosition({0.0f, -2.5f, 13.0f});  // sparks rise from the ground
    refs.WeathersAltrnative.emplace_back(o);
  }

  // The sky hider: a wide sheet far ahead of the eyes, behind everything in the level, so it
  // tints only the sky. Clear by day; the day/night change colours it.
  engine::SceneObject* hider = camera.AddChild("SkyHider");
  hider->transform().SetLocalPosition({0.0f, 30.0f, 190.0f});
  auto* sheet = hider->AddComponent<engine::SpriteRenderer>();
  sheet->size = {520.0f, 320.0f};
  sheet->color = {1.0f, 1.0f, 1.0f, 0.0f};
  sheet->sortingOrder = -20;
  hider->SetActive(false);
  refs.SkyHider = sheet;
}

}  // namespace content
