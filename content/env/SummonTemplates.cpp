/*
 * Builds the scene objects for two meteors, a patch of ice spikes, a hell portal with a grabbing
 * hand, and a dragon, out of primitive meshes, sprites and particle effects.
 * RegisterSummonTemplates ties each builder to a template name; a builder then fills the root it
 * is given with children. Mat, Shape, Fx and Place do the repeated work of making materials, mesh
 * children, effect children and the matrices for a merged mesh. Each builder also puts a refs
 * component on the root and stores in it the colliders, renderers, effects and transforms that
 * gameplay code needs, so that code need not search the children. Movement, timing and damage are
 * not decided here; several parts start disabled, inactive or transparent and wait to be switched
 * on.
 */
#include "content/env/SummonTemplates.h"

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/CollisionCatcher.h"
#include "game/env/DragonRefs.h"
#include "game/env/HellPortalRefs.h"
#include "game/env/IceSpikesRefs.h"
#include "game/env/MeteorRefs.h"

namespace content {
namespace {

using engine::Mesh;
using engine::ParticlePreset;
using engine::ParticleSettings;
using engine::ParticleSystem;

// With the default arguments the material has zero emission, so a glow needs both a strength and a
// colour passed in.
engine::MaterialPtr Mat(const std::string& name, glm::vec4 color, float emission = 0.0f,
                        glm::vec3 emissionColor = glm::vec3(0.0f)) {
  auto m = engine::Material::Create(name, color);
  m->emission = emission;
  m->emissionColor = emissionColor;
  return m;
}

// Mesh and material come in by value and are moved into the renderer, so a caller can pass the
// same pointer again for the next part, as the spikes and fingers do. Shadows are off unless asked
// for.
engine::MeshRenderer* Shape(engine::SceneObject& parent, const char* name, engine::MeshPtr mesh,
                            engine::MaterialPtr mat, glm::vec3 position, glm::vec3 scale,
                            glm::vec3 euler = glm::vec3(0.0f), bool shadows = false) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalEulerAngles(euler);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
  r->castShadows = shadows;
  return r;
}

// Leaves playOnAwake and loop exactly as they are in the settings passed in. An effect that must
// wait or play once needs those flags set before this call.
ParticleSystem* Fx(engine::SceneObject& parent, const char* name, const ParticleSettings& s,
                   glm::vec3 position = glm::vec3(0.0f), glm::vec3 euler = glm::vec3(0.0f)) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalEulerAngles(euler);
  return o->AddComponent<ParticleSystem>(s);
}

// Scale is applied first, then rotation, then translation, so sizes are given along the
// primitive's own axes. The dragon's tail is a cone scaled 2.6 along its up axis, and the pitch of
// -90 then lays that length along -Z, behind the body.
glm::mat4 Place(glm::vec3 position, glm::vec3 euler, glm::vec3 scale) {
  return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(engine::Transform::Euler(euler)) *
         glm::scale(glm::mat4(1.0f), scale);
}

// ---- meteor ----

struct MeteorLook {
  // Serves as the template name and as the prefix of the material names, such as Meteor_1-rock.
  // Only the pointer is held, so the text must outlive the registered builder; string literals do.
  const char* key;
  float size;      // metres across
  glm::vec4 rock;  // surface
  glm::vec3 glow;  // molten cracks
  // Shapes the body's rock; the fragments use this value plus 7.
  uint32_t seed;
};

// The body, trigger, trail, shadow and fragments all scale from look.size, while the impact burst
// and dust have fixed sizes for both meteors.
void BuildMeteor(engine::SceneObject& root, const MeteorLook& look) {
  root.SetLayer(engine::Layers::Meteor);
  auto* refs = root.AddComponent<MeteorRefs>();
  auto* sphere = root.AddComponent<engine::SphereCollider>();
  sphere->isTrigger = true;
  // Somewhat wider than the rock: a size of 2.4 gives a trigger radius of 1.44 around a body of
  // nominal radius 1.2.
  sphere->radius = look.size * 0.6f;
  auto* rb = root.AddComponent<engine::Rigidbody>();
  // Kinematic and without gravity, the meteor does not fall by physics; its position has to be
  // driven by code.
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  refs->Collider = sphere;
  refs->collisionCatcher = root.AddComponent<CollisionCatcher>();

  auto rock = Mesh::CreateIcosphere(0.5f, 2, 0.18f, look.seed);
  refs->MeshRenderer = Shape(root, "Body", rock, Mat(std::string(look.key) + "-rock", look.rock, 0.35f, look.glow), {},
                             glm::vec3(look.size), {}, true);

  // A fiery trail left behind in the air as it falls.
  ParticleSettings glow = ParticleSystem::Preset(ParticlePreset::Fire, glm::vec4(1.0f));
  glow.emissionRate = 70.0f;
  // High enough never to choke the trail: 70 particles a second living at most 0.6 s means about
  // 42 alive at once.
  glow.maxParticles = 90;
  glow.startSize = {look.size * 0.6f, look.size * 1.0f};
  glow.endSize = 0.2f;
  glow.startLifetime = {0.35f, 0.6f};
  glow.shape = engine::ParticleShape::Sphere;
  glow.radius = look.size * 0.4f;
  glow.blend = engine::ParticleBlend::Additive;
  refs->AirGlowEffect = Fx(root, "AirGlow", glow);

  ParticleSettings burst = ParticleSystem::Preset(ParticlePreset::Explosion, glm::vec4(1.0f));
  // The burst must wait for the impact, so it does not start when the meteor appears.
  burst.playOnAwake = false;
  burst.bursts = {{0.0f, 60}};
  burst.maxParticles = 80;
  burst.startSize = {1.2f, 2.2f};
  burst.endSize = 2.2f;
  burst.startSpeed = {5.0f, 10.0f};
  burst.radius = 1.0f;
  refs->MeteorFallEffect = Fx(root, "FallBurst", burst);
  {
    ParticleSettings dust = ParticleSystem::Preset(ParticlePreset::Smoke, glm::vec4(1.0f));
    dust.loop = false;
    dust.playOnAwake = false;
    dust.duration = 0.2f;
    // With no steady emission the burst is the only source of dust. It comes at 0.05 s, inside the
    // 0.2 s duration, and the cap of 24 just admits it whole.
    dust.emissionRate = 0.0f;
    dust.bursts = {{0.05f, 24}};
    dust.maxParticles = 24;
    dust.shape = engine::ParticleShape::Hemisphere;
    dust.radius = 1.5f;
    dust.startSpeed = {2.0f, 5.0f};
    dust.startSize = {1.0f, 1.6f};
    dust.endSize = 3.0f;
    dust.drag = 1.5f;
    dust.startColorA = {0.35f, 0.3f, 0.28f, 0.8f};
    dust.startColorB = {0.2f, 0.18f, 0.17f, 0.7f};
    Fx(*refs->MeteorFallEffect->gameObject(), "Dust", dust);
  }

  // The shadow lies flat, facing up; it starts faint and small and is taken to the ground.
  engine::SceneObject* shadow = root.AddChild("Shadow");
  shadow->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  shadow->transform().SetLocalScale(glm::vec3(0.4f));
  auto* spot = shadow->AddComponent<engine::SpriteRenderer>();
  spot->shape = engine::SpriteShape::Disc;
  spot->size = glm::vec2(look.size * 0.55f);
  // Alpha starts at zero, so the disc stays invisible until its colour is changed through
  // refs->Shadow.
  spot->color = {0.05f, 0.02f, 0.02f, 0.0f};
  refs->Shadow = spot;

  // Six glowing fragments, each pointing outward and up: at impact each is pushed along its own
  // forward.
  engine::SceneObject* fragments = root.AddChild("Fragments");
  // Switched off before the pieces are added, so their bodies and colliders hang under an inactive
  // parent from the start. The group has to be activated before pushing the pieces has an effect.
  fragments->SetActive(false);
  // One mesh shared by all six pieces, with a seed of its own so they do not repeat the body's
  // shape.
  auto fragmentMesh = Mesh::CreateIcosphere(0.5f, 1, 0.25f, look.seed + 7);
  for (int i = 0; i < 6; ++i) {
    engine::SceneObject* f = fragments->AddChild("Fragment_" + std::to_string(i));
    // Spreads the pieces evenly: 15, 75, 135, 195, 255 and 315 degrees.
    const float yaw = 60.0f * static_cast<float>(i) + 15.0f;
    // Negative pitch lifts the forward axis. Even pieces rise by 35 degrees and odd ones by 43, so
    // the spray is not uniform; piece 1 gets pitch -43 and yaw 75.
    f->transform().SetLocalEulerAngles({-35.0f - 8.0f * static_cast<float>(i % 2), yaw, 0.0f});
    // Only the yaw turns the offset, so the pieces start in a level ring at height 0.3. For a size
    // of 2.4 the ring's radius is 0.72.
    f->transform().SetLocalPosition(engine::Transform::Euler({0.0f, yaw, 0.0f}) * glm::vec3(0, 0.3f, look.size * 0.3f));
    auto* piece = f->AddComponent<engine::MeshRenderer>(
        fragmentMesh, Mat(std::string(look.key) + "-fragment", look.rock, 0.6f, look.glow));
    piece->castShadows = true;
    f->transform().SetLocalScale(glm::vec3(look.size * 0.32f));
    auto* box = f->AddComponent<engine::BoxCollider>();
    // In the piece's local units, so the scale set above shrinks it: for a size of 2.4 the scale
    // is 0.768 and the box about 0.54 wide.
    box->size = glm::vec3(0.7f);
    auto* body = f->AddComponent<engine::Rigidbody>();
    body->SetMass(2.0f);
    body->drag = 0.2f;
    // Stored in the order of creation, so index i is Fragment_i.
    refs->MeteorParts.emplace_back(body);
  }
}

// ---- ice spikes ----

void BuildIceSpikes(engine::SceneObject& root) {
  // Spawned turned nose-up: the template's forward (+Z) is the world's up.
  root.SetLayer(engine::Layers::IgnoreRaycast);
  auto* refs = root.AddComponent<IceSpikesRefs>();
  auto* box = root.AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {4.2f, 4.2f, 3.0f};
  // Half the depth of 3, so the box runs from 0 to 3 along the root's forward. Once the root is
  // turned nose-up, that is from the ground upwards.
  box->center = {0.0f, 0.0f, 1.5f};
  // The trigger starts disabled, so the spikes touch nothing until it is enabled through
  // refs->Collider.
  box->SetEnabled(false);
  refs->Collider = box;
  refs->collisionCatcher = root.AddComponent<CollisionCatcher>();

  // All the spikes share this one material, so changing it changes every spike.
  auto ice = Mat("ice-spike", {0.72f, 0.9f, 1.0f, 0.92f}, 0.35f, {0.15f, 0.3f, 0.45f});
  ice->glossiness = 0.9f;
  ice->iceLevel = 0.6f;
  struct Spike {
    glm::vec2 at;
    // The radius is doubled when it becomes a scale, so 0.45 makes a spike 0.9 wide. The lean is
    // in degrees.
    float height, radius, lean;
  };
  // The tallest spike stands upright in the middle, and the two farthest out along X lean the
  // most. Each lean has the same sign as the spike's X.
  const Spike spikes[] = {{{0.0f, 0.0f}, 2.6f, 0.45f, 0.0f},     {{0.9f, 0.3f}, 1.9f, 0.35f, 18.0f},
                          {{-0.8f, 0.5f}, 2.1f, 0.38f, -15.0f},  {{0.3f, -0.9f}, 1.7f, 0.3f, 12.0f},
                          {{-0.5f, -0.7f}, 1.5f, 0.3f, -20.0f},  {{1.5f, -0.5f}, 1.2f, 0.25f, 28.0f},
                          {{-1.5f, -0.2f}, 1.3f, 0.25f, -26.0f}, {{0.6f, 1.4f}, 1.1f, 0.22f, 22.0f}};
  int i = 0;
  for (const Spike& s : spikes) {
    // A cone points along its local up; turned by 90 degrees of pitch its up is the root's forward.
    Shape(root, ("Spike_" + std::to_string(i++)).c_str(), Mesh::Cone(), ice, {s.at.x, s.at.y, -0.2f},
          {s.radius * 2.0f, s.height, s.radius * 2.0f}, {90.0f, 0.0f, s.lean}, true);
  }
  ParticleSettings frost = ParticleSystem::Preset(ParticlePreset::Frost, glm::vec4(1.0f));
  frost.loop = false;
  frost.duration = 0.3f;
  frost.emissionRate = 0.0f;
  // One puff of 50 particles, matched by the cap; the emission rate of zero adds no more.
  frost.bursts = {{0.0f, 50}};
  frost.maxParticles = 50;
  frost.radius = 1.8f;
  frost.startSpeed = {1.0f, 3.0f};
  frost.startSize = {0.15f, 0.3f};
  frost.startLifetime = {0.6f, 1.2f};
  refs->SpikesEffect = Fx(root, "SpikesEffect", frost, {0.0f, 0.0f, 0.5f});
}

// ---- hell portal ----

void BuildHellPortal(engine::SceneObject& root) {
  auto* refs = root.AddComponent<HellPortalRefs>();

  // The opening: a glowing red ring on the ground with embers rising from it.
  ParticleSettings embers = ParticleSystem::Preset(ParticlePreset::Fire, {1.0f, 0.3f, 0.05f, 1.0f});
  embers.shape = engine::ParticleShape::Circle;
  embers.radius = 1.4f;
  embers.emissionRate = 45.0f;
  embers.maxParticles = 70;
  embers.startSpeed = {0.8f, 2.0f};
  embers.startSize = {0.2f, 0.4f};
  embers.startColorA = {1.0f, 0.35f, 0.05f, 1.0f};
  embers.startColorB = {0.6f, 0.05f, 0.2f, 1.0f};
  embers.blend = engine::ParticleBlend::Additive;
  ParticleSystem* portal = Fx(root, "PortalEffect", embers, {0.0f, 0.05f, 0.0f});
  refs->PortalEffect = portal;
  // The hole and the rim hang under the effect's object rather than the root, so moving, scaling
  // or deactivating that object takes the whole opening with it.
  engine::SceneObject* hole = portal->gameObject()->AddChild("Hole");
  hole->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  auto* dark = hole->AddComponent<engine::SpriteRenderer>();
  dark->shape = engine::SpriteShape::Disc;
  dark->size = {3.4f, 3.4f};
  dark->color = {0.12f, 0.0f, 0.02f, 0.95f};
  Shape(*portal->gameObject(), "Rim", Mesh::CreateTorus(1.45f, 0.12f, 24, 6),
        Mat("portal-rim", {0.9f, 0.15f, 0.05f, 1.0f}, 0.9f, {0.8f, 0.1f, 0.0f}), {}, glm::vec3(1.0f));

  // The hand: its origin is the palm, the forearm reaching down out of sight below it. It waits
  // 3 m under the ground.
  engine::SceneObject* hand = root.AddChild("Hand");
  hand->transform().SetLocalPosition({0.0f, -3.0f, 0.0f});
  refs->HandTransform = &hand->transform();
  auto skin = Mat("demon-hand", {0.45f, 0.08f, 0.08f, 1.0f}, 0.15f, {0.3f, 0.0f, 0.0f});
  Shape(*hand, "Forearm", Mesh::Cylinder(), skin, {0.0f, -1.3f, 0.0f}, {0.55f, 1.3f, 0.55f}, {}, true);
  Shape(*hand, "Palm", Mesh::Box(), skin, {0.0f, 0.1f, 0.0f}, {0.85f, 0.6f, 0.35f}, {}, true);
  // The fingers close around the grip point when the animator's "Catch" plays.
  engine::SceneObject* grip = hand->AddChild("Grip");
  // The fingers and claws are placed relative to this point, so turning it swings them together.
  // The thumb and palm hang on the hand itself and stay put.
  grip->transform().SetLocalPosition({0.0f, 0.4f, 0.15f});
  auto claw = Mat("demon-claw", {0.15f, 0.03f, 0.03f, 1.0f});
  for (int f = 0; f < 4; ++f) {
    // Spaces the four fingers evenly across the palm at -0.3, -0.1, 0.1 and 0.3.
    const float x = -0.3f + 0.2f * static_cast<float>(f);
    Shape(*grip, ("Finger_" + std::to_string(f)).c_str(), Mesh::Capsule(), skin, {x, 0.35f, 0.0f},
          {0.14f, 0.28f, 0.14f}, {}, true);
    Shape(*grip, ("Claw_" + std::to_string(f)).c_str(), Mesh::Cone(), claw, {x, 0.85f, 0.0f}, {0.12f, 0.25f, 0.12f});
  }
  Shape(*hand, "Thumb", Mesh::Capsule(), skin, {-0.5f, 0.2f, 0.1f}, {0.15f, 0.25f, 0.15f}, {0.0f, 0.0f, 40.0f}, true);
  // A child of the hand and not of the grip, so this point rises with the hand but does not swing
  // when the fingers close.
  engine::SceneObject* hold = hand->AddChild("EnemyCatch");
  hold->transform().SetLocalPosition({-0.7f, 0.7f, -0.35f});
  refs->EnemyCatchTransform = &hold->transform();
  // Sits on the hand, which makes Grip a direct child of the animated object, the same arrangement
  // as on the dragon's root.
  auto* animator = hand->AddComponent<engine::Animator>();
  animator->controller = engine::AnimController::Catch;
  refs->HandAnimator = animator;
}

// ---- dragon ----

void BuildDragon(engine::SceneObject& root) {
  auto* refs = root.AddComponent<DragonRefs>();
  const glm::vec4 white(1.0f);
  const glm::vec4 belly(0.85f, 0.8f, 0.65f, 1.0f);
  // One body mesh from head to tail, recoloured by the drawn material; it faces +Z.
  auto body = Mesh::Combine({
      {Mesh::Capsule(), Place({0, 0, 0}, {90, 0, 0}, {1.1f, 1.3f, 1.1f}), white},              // trunk
      {Mesh::Capsule(), Place({0, -0.25f, 0.1f}, {90, 0, 0}, {0.9f, 1.1f, 0.8f}), belly},      // belly
      {Mesh::Capsule(), Place({0, 0.55f, 1.7f}, {40, 0, 0}, {0.5f, 0.7f, 0.5f}), white},       // neck
      {Mesh::Sphere(), Place({0, 1.0f, 2.45f}, {}, {0.8f, 0.7f, 1.1f}), white},                // head
      {Mesh::Cone(), Place({0, 0.95f, 2.9f}, {90, 0, 0}, {0.45f, 0.6f, 0.35f}), white},        // snout
      {Mesh::Cone(), Place({0.25f, 1.35f, 2.2f}, {-30, 0, 10}, {0.14f, 0.5f, 0.14f}), belly},  // horns
      {Mesh::Cone(), Place({-0.25f, 1.35f, 2.2f}, {-30, 0, -10}, {0.14f, 0.5f, 0.14f}), belly},
      {Mesh::Cone(), Place({0, 0, -1.1f}, {-90, 0, 0}, {0.7f, 2.6f, 0.5f}), white},   // tail
      {Mesh::Cone(), Place({0, 0.55f, 0.3f}, {0, 0, 0}, {0.2f, 0.5f, 0.5f}), belly},  // spines
      {Mesh::Cone(), Place({0, 0.5f, -0.5f}, {0, 0, 0}, {0.2f, 0.45f, 0.45f}), belly},
  });
  // Shared by the body, the wing bones and the legs. Editing this material alters them all, while
  // giving the body's renderer another material alters the body alone.
  auto skin = Mat("dragon-skin", {0.3f, 0.6f, 0.25f, 1.0f});
  auto* bodyRenderer = Shape(root, "Body", body, skin, {}, glm::vec3(1.0f), {}, true);
  refs->MeshRenderer = bodyRenderer;
  // Indexed in this order: green, red, black, gold. The last two also glow faintly.
  refs->DragonColors = {Mat("dragon-green", {0.3f, 0.62f, 0.25f, 1.0f}), Mat("dragon-red", {0.78f, 0.16f, 0.1f, 1.0f}),
                        Mat("dragon-black", {0.18f, 0.18f, 0.24f, 1.0f}, 0.05f, {0.2f, 0.0f, 0.3f}),
                        Mat("dragon-gold", {0.9f, 0.7f, 0.2f, 1.0f}, 0.1f, {0.2f, 0.12f, 0.0f})};

  // Wings hinge at the shoulders and flap; the claws close on the prey when "Catch" plays.
  auto membrane = Mat("dragon-wing", {0.35f, 0.25f, 0.3f, 1.0f});
  for (int side = 0; side < 2; ++side) {
    // Mirrors the left side: s is -1 for the left wing at -X and 1 for the right, and it flips
    // both the offsets and the sweep angle.
    const float s = side == 0 ? -1.0f : 1.0f;
    engine::SceneObject* wing = root.AddChild(side == 0 ? "LeftWing" : "RightWing");
    wing->transform().SetLocalPosition({0.55f * s, 0.45f, 0.4f});
    // The membrane is 3.8 wide and offset by half of that, 1.9, so its inner edge lies at the
    // hinge and turning the wing object flaps it instead of spinning it about its middle.
    Shape(*wing, "Membrane", Mesh::Box(), membrane, {1.9f * s, 0.0f, -0.4f}, {3.8f, 0.08f, 1.9f},
          {0.0f, -12.0f * s, 0.0f});
    Shape(*wing, "Bone", Mesh::Capsule(), skin, {1.9f * s, 0.05f, 0.5f}, {0.14f, 1.9f, 0.14f}, {0, 0, 90}, false);
  }
  engine::SceneObject* grip = root.AddChild("Grip");
  grip->transform().SetLocalPosition({0.0f, -0.6f, 0.4f});
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    Shape(*grip, side == 0 ? "LeftLeg" : "RightLeg", Mesh::Capsule(), skin, {0.35f * s, -0.35f, 0.0f},
          {0.22f, 0.35f, 0.22f}, {}, true);
  }
  // Hangs under the grip, so unlike the portal's EnemyCatch it follows the closing motion. At rest
  // it lies at (0, -1.5, 0.5) from the root.
  engine::SceneObject* leg = grip->AddChild("CatchLeg");
  leg->transform().SetLocalPosition({0.0f, -0.9f, 0.1f});
  refs->CatchLeg = &leg->transform();
  auto* animator = root.AddComponent<engine::Animator>();
  animator->controller = engine::AnimController::Catch;
  refs->Animator = animator;
}

}  // namespace

// Has to run before anything is created from these template names.
void RegisterSummonTemplates() {
  static const MeteorLook kMeteors[] = {
      {"Meteor_1", 2.4f, {0.32f, 0.2f, 0.16f, 1.0f}, {0.9f, 0.3f, 0.05f}, 11u},
      {"Meteor_2", 3.0f, {0.25f, 0.22f, 0.24f, 1.0f}, {1.0f, 0.45f, 0.1f}, 23u},
  };
  for (const MeteorLook& look : kMeteors)
    engine::Assets::RegisterTemplate(look.key, [look](engine::SceneObject& root) { BuildMeteor(root, look); });
  engine::Assets::RegisterTemplate("IceSpikes", BuildIceSpikes);
  engine::Assets::RegisterTemplate("HellPortal", BuildHellPortal);
  engine::Assets::RegisterTemplate("Dragon", BuildDragon);
}

}  // namespace content
