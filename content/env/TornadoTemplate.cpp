#include "content/env/TornadoTemplate.h"

#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"
#include "game/env/TornadoRefs.h"
#include "game/env/TornadoSpin.h"

namespace content {
namespace {

constexpr float kHeight = 4.0f;  // metres at scale 1

// How one kind of tornado looks: the funnel's tint, the dust or flames that rise around it, and
// an optional second layer of particles (embers, ice crystals, sparks).
struct Look {
  const char* name;
  glm::vec4 funnel;
  float funnelAlpha;
  float emission;
  engine::ParticlePreset swirlPreset;
  glm::vec4 swirlA, swirlB;
  bool additive;
  engine::ParticlePreset extraPreset;
  glm::vec4 extra;
  float size;  // particle size multiplier
};

engine::ParticleSystem* Layer(engine::SceneObject& parent, const char* name, engine::ParticleSettings s,
                              glm::vec3 position) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  s.loop = true;
  s.playOnAwake = true;
  return o->AddComponent<engine::ParticleSystem>(s);
}

engine::SceneObject* BuildVisual(engine::SceneObject& root, const Look& look, bool active) {
  engine::SceneObject* v = root.AddChild(look.name);
  v->SetActive(active);
  v->AddComponent<TornadoSpin>()->degreesPerSecond = 300.0f;

  // The funnel: narrow at the ground, wide at the top, see-through, its ripples turning with it.
  engine::SceneObject* funnel = v->AddChild("Funnel");
  funnel->transform().SetLocalPosition({0.0f, kHeight * 0.5f, 0.0f});
  auto mat = engine::Material::Create(std::string("tornado_") + look.name,
                                      glm::vec4(glm::vec3(look.funnel), look.funnelAlpha));
  mat->transparent = true;
  mat->pattern = engine::MaterialPattern::Waves;
  mat->emission = look.emission;
  mat->mainTextureScale = glm::vec2(3.0f, 2.0f);
  funnel->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateCylinder(0.3f, 1.4f, kHeight, 14), mat);

  // Rings of dust (or flames, frost, sparks) rising around the funnel at three heights.
  const float heights[] = {0.15f, 1.4f, 2.8f};
  const float radii[] = {0.45f, 0.8f, 1.15f};
  for (int i = 0; i < 3; ++i) {
    engine::ParticleSettings s = engine::ParticleSystem::Preset(look.swirlPreset);
    s.startColorA = look.swirlA;
    s.startColorB = look.swirlB;
    s.shape = engine::ParticleShape::Circle;
    s.radius = radii[i];
    s.startSpeed = {0.3f, 0.9f};
    s.gravity = -0.12f;
    s.startLifetime = {0.6f, 1.0f};
    s.startSize = glm::vec2(0.25f, 0.45f) * look.size;
    s.endSize = 1.3f;
    s.emissionRate = 12.0f;
    s.maxParticles = 12;
    s.blend = look.additive ? engine::ParticleBlend::Additive : engine::ParticleBlend::Alpha;
    s.endColor = glm::vec4(look.swirlB.r, look.swirlB.g, look.swirlB.b, 0.0f);
    Layer(*v, "Swirl", s, {0.0f, heights[i], 0.0f});
  }
  engine::ParticleSettings e = engine::ParticleSystem::Preset(look.extraPreset, look.extra);
  e.shape = engine::ParticleShape::Circle;
  e.radius = 1.0f;
  e.emissionRate = 14.0f;
  e.maxParticles = 14;
  e.bursts.clear();
  e.duration = 1.0f;
  e.gravity = -0.25f;
  e.startLifetime = {0.5f, 1.0f};
  e.startSize = glm::vec2(0.08f, 0.16f) * look.size;
  Layer(*v, "Extra", e, {0.0f, 1.0f, 0.0f});
  return v;
}

// Each trigger is a kinematic body of its own: a tornado grows and shrinks where it stands, and
// must meet the barrels and pools it grows into (still colliders never meet each other).
void Kinematic(engine::SceneObject& o) {
  auto* rb = o.AddComponent<engine::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
}

void BuildTornado(engine::SceneObject& root) {
  auto* refs = root.AddComponent<TornadoRefs>();
  refs->Type = EnumTornadoType::Default;

  // The funnel's trigger: what arrows, barrels and water touch. Caught enemies hang at its
  // position, halfway up.
  engine::SceneObject* funnel = root.AddChild("FunnelTrigger");
  funnel->SetLayer(engine::Layers::Tornado);
  // It reaches down to the ground, so that it touches the pool or barrel it stands in.
  funnel->transform().SetLocalPosition({0.0f, kHeight * 0.55f, 0.0f});
  auto* capsule = funnel->AddComponent<engine::CapsuleCollider>();
  capsule->isTrigger = true;
  capsule->radius = 1.0f;
  capsule->height = kHeight * 1.1f - 0.1f;
  refs->TornadoCollider = capsule;
  refs->TornadoCather = funnel->AddComponent<CollisionCatcher>();
  Kinematic(*funnel);

  // The catching zone at its foot.
  engine::SceneObject* ground = root.AddChild("GroundTrigger");
  ground->SetLayer(engine::Layers::Tornado);
  ground->transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
  auto* sphere = ground->AddComponent<engine::SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 1.3f;
  refs->GroundCollider = sphere;
  refs->GroundCather = ground->AddComponent<CollisionCatcher>();
  Kinematic(*ground);

  using P = engine::ParticlePreset;
  const Look looks[] = {
      {"DefaultTornado",
       {0.85f, 0.86f, 0.88f, 1},
       0.35f,
       0.2f,
       P::Smoke,
       {0.8f, 0.8f, 0.78f, 0.7f},
       {0.62f, 0.6f, 0.56f, 0.6f},
       false,
       P::Burst,
       {0.7f, 0.65f, 0.55f, 1},
       1.0f},
      {"FireTornado",
       {1.0f, 0.45f, 0.1f, 1},
       0.55f,
       0.9f,
       P::Fire,
       {1.0f, 0.85f, 0.3f, 1},
       {1.0f, 0.35f, 0.05f, 1},
       true,
       P::Sparks,
       {1.0f, 0.7f, 0.2f, 1},
       1.2f},
      {"IceTornado",
       {0.75f, 0.92f, 1.0f, 1},
       0.5f,
       0.6f,
       P::Frost,
       {0.9f, 0.97f, 1.0f, 0.9f},
       {0.55f, 0.8f, 1.0f, 0.9f},
       false,
       P::Frost,
       {1.0f, 1.0f, 1.0f, 1},
       1.2f},
      {"ElectroTornado",
       {0.45f, 0.6f, 1.0f, 1},
       0.5f,
       0.9f,
       P::Electric,
       {0.7f, 0.9f, 1.0f, 1},
       {0.95f, 0.95f, 0.5f, 1},
       true,
       P::Sparks,
       {0.6f, 0.85f, 1.0f, 1},
       1.0f},
      {"BigTornado",
       {0.55f, 0.55f, 0.62f, 1},
       0.5f,
       0.1f,
       P::Smoke,
       {0.55f, 0.55f, 0.6f, 0.8f},
       {0.35f, 0.35f, 0.4f, 0.7f},
       false,
       P::Burst,
       {0.5f, 0.45f, 0.4f, 1},
       1.6f},
  };
  refs->DefaultTornado = BuildVisual(root, looks[0], true);
  refs->FireTornado = BuildVisual(root, looks[1], false);
  refs->IceTornado = BuildVisual(root, looks[2], false);
  refs->ElectroTornado = BuildVisual(root, looks[3], false);
  refs->BigTornado = BuildVisual(root, looks[4], false);
}

}  // namespace

void RegisterTornadoTemplate() {
  engine::Assets::RegisterTemplate("Tornado", BuildTornado);
}

}  // namespace content
