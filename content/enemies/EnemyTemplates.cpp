#include "content/enemies/EnemyTemplates.h"

#include <string>

#include "content/body/HumanoidBody.h"
#include "content/enemies/EnemyEffectTemplates.h"
#include "content/enemies/EnemyLooks.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/CollisionCatcher.h"
#include "game/enemy/BossHealthBar.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/PrincessRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/weapon/FreezeEffectRefs.h"

namespace content {
namespace {

// The enemy's main trigger: it walks into the player with it. It encloses the enemy's own body
// parts, and meeting them means nothing, so the root holds the body's collision group and the
// trigger never tests against its own parts (a pair per part and physics step otherwise).
CollisionCatcher* AddMainTrigger(engine::SceneObject& root, float height, float radius) {
  if (!root.GetComponent<engine::CollisionGroup>()) root.AddComponent<engine::CollisionGroup>();
  auto* trigger = root.AddComponent<engine::CapsuleCollider>();
  trigger->isTrigger = true;
  trigger->radius = radius;
  trigger->height = height;
  trigger->center = glm::vec3(0.0f, height * 0.5f, 0.0f);
  auto* rb = root.AddComponent<engine::Rigidbody>();
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  return root.AddComponent<CollisionCatcher>();
}

engine::SceneObject* Part(engine::SceneObject& root, const char* name) {
  return root.FindInChildren(name, true);
}

struct Element {
  const char* key;
  EnumEnemyType type;
  BodyPalette palette;
};

// The body stands under its own "Body" child, so that hiding or lifting the body (a shatter, the
// holy raise-up) leaves the enemy's root with its trigger, effects and pop-up texts in place.
// skin is the chest's renderer.
void BuildEnemyBody(engine::SceneObject& root, EnemyRefs& refs, const BodyPalette& palette, float height) {
  engine::SceneObject* body = root.AddChild("Body");
  HumanoidBodyOptions opts;
  opts.height = height;
  refs.ragdoll = BuildHumanoidBody(*body, opts);
  refs.animator = body->GetComponentInChildren<engine::Animator>(true);
  DressBody(*body, palette);
  if (engine::SceneObject* chest = Part(*body, "Chest"))
    if (engine::SceneObject* look = chest->Find("Look")) refs.skin = look->GetComponent<engine::MeshRenderer>();
  AddEnemyEffects(root, refs, height);
}

void BuildEnemy(engine::SceneObject& root, const Element& e) {
  root.SetLayer(engine::Layers::Enemy);
  auto* refs = root.AddComponent<EnemyRefs>();
  refs->type = e.type;
  refs->healthPoints = 4;
  refs->collisionCatcher = AddMainTrigger(root, 1.8f, 0.4f);
  BuildEnemyBody(root, *refs, e.palette, 1.8f);

  engine::SceneObject* head = Part(root, "Head");
  if (!head) return;
  switch (e.type) {
    case EnumEnemyType::Fire:
      AddProp(*head, Prop::Cone, {0.22f, 0.34f, 0.22f}, {0.0f, 0.22f, 0.0f}, {0, 0, 0}, {1.0f, 0.45f, 0.05f, 1}, 0.7f);
      AddProp(*head, Prop::Cone, {0.14f, 0.24f, 0.14f}, {0.08f, 0.18f, -0.06f}, {0, 0, -20}, {1.0f, 0.8f, 0.1f, 1},
              0.8f);
      break;
    case EnumEnemyType::Ice:
      for (int i = 0; i < 3; ++i)
        AddProp(*head, Prop::Cone, {0.1f, 0.3f, 0.1f}, {(i - 1) * 0.09f, 0.2f, 0.0f}, {0, 0, (1 - i) * 25.0f},
                {0.75f, 0.93f, 1.0f, 1}, 0.3f);
      break;
    case EnumEnemyType::Electro:
      AddProp(*head, Prop::Box, {0.04f, 0.32f, 0.04f}, {0.0f, 0.26f, 0.0f}, {0, 0, 15}, {1.0f, 0.92f, 0.2f, 1}, 0.9f);
      AddProp(*head, Prop::Sphere, {0.1f, 0.1f, 0.1f}, {0.04f, 0.43f, 0.0f}, {0, 0, 0}, {1.0f, 1.0f, 0.5f, 1}, 1.0f);
      break;
    default:
      AddProp(*head, Prop::Sphere, {0.28f, 0.17f, 0.28f}, {0.0f, 0.22f, -0.01f}, {0, 0, 0},
              {0.55f, 0.57f, 0.6f, 1});  // helmet
      break;
  }
}

// A small creature a magic arrow can turn an enemy into: weaker, and never turned into another.
void BuildAlternative(engine::SceneObject& root, const BodyPalette& palette,
                      engine::SceneObject* (*dress)(engine::SceneObject&)) {
  root.SetLayer(engine::Layers::Enemy);
  auto* refs = root.AddComponent<EnemyRefs>();
  refs->type = EnumEnemyType::Default;
  refs->healthPoints = 2;
  refs->isAlternativeEnemy = true;
  refs->collisionCatcher = AddMainTrigger(root, 1.0f, 0.35f);
  BuildEnemyBody(root, *refs, palette, 1.0f);
  if (engine::SceneObject* head = Part(root, "Head")) dress(*head);
}

engine::SceneObject* ChickenComb(engine::SceneObject& head) {
  AddProp(head, Prop::Cone, {0.08f, 0.1f, 0.08f}, {0.0f, 0.0f, 0.14f}, {90, 0, 0}, {1.0f, 0.7f, 0.1f, 1});
  return AddProp(head, Prop::Box, {0.04f, 0.1f, 0.14f}, {0.0f, 0.12f, 0.0f}, {0, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
}

engine::SceneObject* PigSnout(engine::SceneObject& head) {
  AddProp(head, Prop::Cone, {0.06f, 0.08f, 0.06f}, {-0.08f, 0.12f, 0.0f}, {0, 0, 20}, {0.95f, 0.6f, 0.65f, 1});
  AddProp(head, Prop::Cone, {0.06f, 0.08f, 0.06f}, {0.08f, 0.12f, 0.0f}, {0, 0, -20}, {0.95f, 0.6f, 0.65f, 1});
  return AddProp(head, Prop::Cylinder, {0.1f, 0.05f, 0.1f}, {0.0f, 0.0f, 0.14f}, {90, 0, 0}, {0.95f, 0.55f, 0.6f, 1});
}

// A small looping effect on one body part, hidden until the boss burns or is shocked.
engine::SceneObject* PartEffect(engine::SceneObject& part, const char* name, engine::ParticlePreset preset,
                                glm::vec4 color, glm::vec3 position, float rate, float size) {
  engine::SceneObject* o = part.AddChild(name);
  o->transform().SetLocalPosition(position);
  engine::ParticleSettings fx = engine::ParticleSystem::Preset(preset, color);
  fx.loop = true;
  fx.playOnAwake = true;
  fx.emissionRate = rate;
  fx.maxParticles = 24;
  fx.startSize *= size;
  fx.radius *= size;
  o->AddComponent<engine::ParticleSystem>(fx);
  o->SetActive(false);
  return o;
}

// The boss: an ogre twice a man's height, green-skinned and purple-clad, with curved horns,
// glowing red eyes, spiked shoulder guards and a club in its right hand; no enemy carries any of
// these. Its health bar floats over its head.
void BuildBoss(engine::SceneObject& root) {
  constexpr float kHeight = 3.4f;
  constexpr float k = kHeight / 1.8f;  // the body's scale against a man's
  root.SetLayer(engine::Layers::Enemy);
  auto* refs = root.AddComponent<BossRefs>();
  refs->maxHP = 12;
  refs->heathPoints = 12;
  refs->collisionCatcher = AddMainTrigger(root, kHeight, 0.8f);
  HumanoidBodyOptions opts;
  opts.height = kHeight;
  // Light for its size, so that the 4000 N death throw sends it flying back.
  opts.mass = 130.0f;
  refs->ragdoll = BuildHumanoidBody(root, opts);
  refs->animator = root.GetComponentInChildren<engine::Animator>(true);
  BodyPalette p;
  p.skin = {0.45f, 0.62f, 0.35f, 1};
  p.shirt = {0.35f, 0.12f, 0.45f, 1};
  p.trousers = {0.18f, 0.10f, 0.22f, 1};
  p.boots = {0.10f, 0.08f, 0.08f, 1};
  DressBody(root, p);

  const glm::vec4 bone{0.95f, 0.9f, 0.8f, 1}, iron{0.35f, 0.35f, 0.4f, 1}, wood{0.42f, 0.27f, 0.15f, 1};
  if (engine::SceneObject* head = Part(root, "Head")) {
    for (float side : {-1.0f, 1.0f}) {
      AddProp(*head, Prop::Cone, glm::vec3(0.1f, 0.26f, 0.1f) * k, glm::vec3(side * 0.1f, 0.25f, 0.0f) * k,
              {0, 0, -side * 40.0f}, bone);
      AddProp(*head, Prop::Sphere, glm::vec3(0.04f, 0.04f, 0.02f) * k, glm::vec3(side * 0.045f, 0.17f, 0.118f) * k,
              {0, 0, 0}, {1.0f, 0.15f, 0.05f, 1}, 1.0f);  // eyes aglow
    }
    AddProp(*head, Prop::Box, glm::vec3(0.12f, 0.03f, 0.03f) * k, glm::vec3(0.0f, 0.07f, 0.115f) * k, {0, 0, 0},
            {0.15f, 0.05f, 0.05f, 1});  // a scowl
  }
  for (const char* arm : {"LeftArm", "RightArm"}) {
    engine::SceneObject* a = Part(root, arm);
    if (!a) continue;
    AddProp(*a, Prop::Sphere, glm::vec3(0.17f, 0.12f, 0.17f) * k, glm::vec3(0.0f, -0.01f, 0.0f) * k, {0, 0, 0}, iron);
    AddProp(*a, Prop::Cone, glm::vec3(0.05f, 0.1f, 0.05f) * k, glm::vec3(0.0f, 0.07f, 0.0f) * k, {0, 0, 0}, bone);
  }
  if (engine::SceneObject* hand = Part(root, "RightForeArm")) {
    // The club hangs from the fist and points forward and down.
    engine::SceneObject* club = hand->AddChild("Club");
    club->transform().SetLocalPosition(glm::vec3(0.0f, -0.3f, 0.0f) * k);
    club->transform().SetLocalEulerAngles({70.0f, 0.0f, 0.0f});
    AddProp(*club, Prop::Cylinder, glm::vec3(0.06f, 0.3f, 0.06f) * k, glm::vec3(0.0f, -0.15f, 0.0f) * k, {0, 0, 0},
            wood);
    AddProp(*club, Prop::Sphere, glm::vec3(0.16f, 0.22f, 0.16f) * k, glm::vec3(0.0f, -0.38f, 0.0f) * k, {0, 0, 0},
            wood);
  }
  if (engine::SceneObject* hips = Part(root, "Hips"))
    AddProp(*hips, Prop::Box, glm::vec3(0.36f, 0.06f, 0.24f) * k, glm::vec3(0.0f, 0.07f, 0.0f) * k, {0, 0, 0},
            {0.3f, 0.2f, 0.1f, 1});  // belt

  // Skins are the body's own looks, one per part, each with its fire and its sparks.
  for (auto& partRef : refs->ragdoll->Parts) {
    RagdollPartRefs* part = partRef.get();
    engine::SceneObject* look = part ? part->gameObject()->Find("Look") : nullptr;
    if (!look) continue;
    refs->skins.emplace_back(look->GetComponent<engine::MeshRenderer>());
    const glm::vec3 at = look->transform().localPosition();
    refs->burnEffects.emplace_back(PartEffect(*part->gameObject(), "BurnEffect", engine::ParticlePreset::Fire,
                                              {1.0f, 0.55f, 0.1f, 1.0f}, at, 9.0f, 1.4f));
    refs->shockEffects.emplace_back(PartEffect(*part->gameObject(), "ShockEffect", engine::ParticlePreset::Electric,
                                               {0.6f, 0.85f, 1.0f, 1.0f}, at, 10.0f, 1.4f));
  }
  refs->ice_material = "BossFreeze";
  refs->freezeEffect = AddFreezeEffect(root, kHeight, 1.9f);
  refs->InitHitParts();

  // The health bar: a dark frame with a notch per point of health and a red fill.
  engine::SceneObject* barObject = root.AddChild("HPbar");
  barObject->transform().SetLocalPosition({0.0f, kHeight + 0.6f, 0.0f});
  auto* bar = barObject->AddComponent<BossHealthBar>();
  bar->width = 3.0f;
  auto sprite = [&](const char* name, glm::vec2 size, glm::vec3 at, glm::vec4 color, int order) {
    engine::SceneObject* o = barObject->AddChild(name);
    o->transform().SetLocalPosition(at);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->size = size;
    r->color = color;
    r->sortingOrder = order;
    return r;
  };
  sprite("Frame", {bar->width + 0.18f, 0.54f}, {0, 0, 0}, {0.08f, 0.05f, 0.06f, 0.92f}, 10);
  sprite("Back", {bar->width, 0.36f}, {0, 0, -0.01f}, {0.35f, 0.08f, 0.08f, 1.0f}, 11);
  bar->fill = sprite("Fill", {bar->width, 0.36f}, {0, 0, -0.02f}, {0.95f, 0.16f, 0.12f, 1.0f}, 12);
  for (int i = 1; i < refs->maxHP; ++i) {
    const float x = -0.5f * bar->width + bar->width * static_cast<float>(i) / static_cast<float>(refs->maxHP);
    sprite("Notch", {0.045f, 0.36f}, {x, 0, -0.03f}, {0.08f, 0.05f, 0.06f, 0.8f}, 13);
  }
  refs->HPbar = bar;
}

// The princess in her cage: four bars leaning a little outward and a peaked roof of two panels,
// kinematic until she is freed; then they fall away from her. She and her cage are one
// collision group, so the pieces fall through her, not onto her.
void BuildPrincess(engine::SceneObject& root) {
  auto* refs = root.AddComponent<PrincessRefs>();
  HumanoidBodyOptions opts;
  opts.height = 1.6f;
  BuildHumanoidBody(root, opts);
  refs->princessAnimator = root.GetComponentInChildren<engine::Animator>(true);
  BodyPalette p;
  p.shirt = {0.98f, 0.55f, 0.75f, 1};
  p.trousers = {0.98f, 0.55f, 0.75f, 1};
  p.boots = {0.9f, 0.85f, 0.9f, 1};
  DressBody(root, p);
  if (engine::SceneObject* head = Part(root, "Head"))
    AddProp(*head, Prop::Cylinder, {0.2f, 0.05f, 0.2f}, {0.0f, 0.16f, 0.0f}, {0, 0, 0}, {1.0f, 0.84f, 0.2f, 1}, 0.4f);

  engine::SceneObject* kiss = root.AddChild("Kiss");
  kiss->transform().SetLocalPosition({0.0f, 1.7f, 0.3f});
  engine::ParticleSettings hearts =
      engine::ParticleSystem::Preset(engine::ParticlePreset::Magic, {1.0f, 0.4f, 0.65f, 1});
  hearts.duration = 3.0f;
  hearts.loop = false;
  hearts.emissionRate = 16.0f;
  hearts.startSize *= 1.6f;
  hearts.gravity = -0.05f;
  hearts.startColorA = {1.0f, 0.2f, 0.5f, 1.0f};
  hearts.startColorB = {1.0f, 0.45f, 0.7f, 1.0f};
  refs->kiss = kiss->AddComponent<engine::ParticleSystem>(hearts);
  kiss->SetActive(false);

  const glm::vec4 wood{0.45f, 0.32f, 0.2f, 1};
  engine::SceneObject* cage = root.AddChild("Cage");
  auto piece = [&](const char* name, glm::vec3 size, glm::vec3 at, glm::vec3 euler, float mass) {
    engine::SceneObject* o = cage->AddChild(name);
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalEulerAngles(euler);
    AddProp(*o, Prop::Box, size, {0, 0, 0}, {0, 0, 0}, wood);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->size = size;
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    refs->cagePartRefs.emplace_back(rb);
  };
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 == 0 ? -0.6f : 0.6f), z = (i < 2 ? -0.6f : 0.6f);
    // Leaning outward by a few degrees: standing free, a bar topples away from her.
    piece("Bar", {0.1f, 2.0f, 0.1f}, {x, 1.0f, z}, {z > 0 ? 4.0f : -4.0f, 0.0f, x > 0 ? -4.0f : 4.0f}, 8.0f);
  }
  for (float side : {-1.0f, 1.0f})
    piece("Roof", {0.8f, 0.1f, 1.5f}, {side * 0.36f, 2.15f, 0.0f}, {0.0f, 0.0f, -side * 18.0f}, 10.0f);
}

}  // namespace

void RegisterEnemyTemplates() {
  static const Element kElements[] = {
      {"Enemy_Default",
       EnumEnemyType::Default,
       {{0.93f, 0.76f, 0.62f, 1}, {0.52f, 0.38f, 0.24f, 1}, {0.32f, 0.27f, 0.22f, 1}, {0.2f, 0.16f, 0.13f, 1}}},
      {"Enemy_Fire",
       EnumEnemyType::Fire,
       {{0.93f, 0.70f, 0.55f, 1}, {0.86f, 0.22f, 0.12f, 1}, {0.45f, 0.12f, 0.08f, 1}, {0.25f, 0.1f, 0.06f, 1}}},
      {"Enemy_Ice",
       EnumEnemyType::Ice,
       {{0.85f, 0.90f, 0.98f, 1}, {0.35f, 0.65f, 0.95f, 1}, {0.2f, 0.35f, 0.6f, 1}, {0.9f, 0.95f, 1.0f, 1}}},
      {"Enemy_Electro",
       EnumEnemyType::Electro,
       {{0.93f, 0.78f, 0.62f, 1}, {0.98f, 0.82f, 0.15f, 1}, {0.35f, 0.22f, 0.5f, 1}, {0.2f, 0.15f, 0.3f, 1}}},
  };
  for (const Element& e : kElements) {
    engine::Assets::RegisterTemplate(e.key, [e](engine::SceneObject& root) { BuildEnemy(root, e); });
  }
  engine::Assets::RegisterTemplate("Enemy_Chicken", [](engine::SceneObject& root) {
    BuildAlternative(root, {{1, 1, 1, 1}, {0.97f, 0.97f, 0.95f, 1}, {0.95f, 0.95f, 0.92f, 1}, {1.0f, 0.7f, 0.1f, 1}},
                     ChickenComb);
  });
  engine::Assets::RegisterTemplate("Enemy_Pig", [](engine::SceneObject& root) {
    BuildAlternative(
        root, {{0.97f, 0.7f, 0.72f, 1}, {0.96f, 0.66f, 0.7f, 1}, {0.93f, 0.62f, 0.66f, 1}, {0.6f, 0.4f, 0.4f, 1}},
        PigSnout);
  });
  RegisterEnemyEffectTemplates();
  engine::Assets::RegisterTemplate("Boss", [](engine::SceneObject& root) { BuildBoss(root); });
  engine::Assets::RegisterTemplate("Princess", [](engine::SceneObject& root) { BuildPrincess(root); });
}

}  // namespace content
