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
#include "game/core/CollisionCatcher.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/PrincessRefs.h"
#include "game/enemy/Ragdoll.h"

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

void BuildBoss(engine::SceneObject& root) {
  root.SetLayer(engine::Layers::Enemy);
  auto* refs = root.AddComponent<BossRefs>();
  refs->maxHP = 12;
  refs->heathPoints = 12;
  refs->collisionCatcher = AddMainTrigger(root, 3.4f, 0.8f);
  HumanoidBodyOptions opts;
  opts.height = 3.4f;
  opts.mass = 400.0f;
  refs->ragdoll = BuildHumanoidBody(root, opts);
  refs->animator = root.GetComponentInChildren<engine::Animator>(true);
  BodyPalette p;
  p.skin = {0.45f, 0.62f, 0.35f, 1};
  p.shirt = {0.35f, 0.12f, 0.45f, 1};
  p.trousers = {0.18f, 0.10f, 0.22f, 1};
  p.boots = {0.10f, 0.08f, 0.08f, 1};
  DressBody(root, p);
  if (engine::SceneObject* head = Part(root, "Head")) {
    AddProp(*head, Prop::Cone, {0.12f, 0.3f, 0.12f}, {-0.15f, 0.25f, 0.0f}, {0, 0, 25}, {0.95f, 0.9f, 0.8f, 1});
    AddProp(*head, Prop::Cone, {0.12f, 0.3f, 0.12f}, {0.15f, 0.25f, 0.0f}, {0, 0, -25}, {0.95f, 0.9f, 0.8f, 1});
  }
}

void BuildPrincess(engine::SceneObject& root) {
  auto* refs = root.AddComponent<PrincessRefs>();
  (void)refs;
  HumanoidBodyOptions opts;
  opts.height = 1.6f;
  BuildHumanoidBody(root, opts);
  BodyPalette p;
  p.shirt = {0.98f, 0.55f, 0.75f, 1};
  p.trousers = {0.98f, 0.55f, 0.75f, 1};
  p.boots = {0.9f, 0.85f, 0.9f, 1};
  DressBody(root, p);
  if (engine::SceneObject* head = Part(root, "Head"))
    AddProp(*head, Prop::Cylinder, {0.2f, 0.05f, 0.2f}, {0.0f, 0.16f, 0.0f}, {0, 0, 0}, {1.0f, 0.84f, 0.2f, 1}, 0.4f);
  // The cage: four bars and a roof around her.
  engine::SceneObject* cage = root.AddChild("Cage");
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 == 0 ? -0.6f : 0.6f), z = (i < 2 ? -0.6f : 0.6f);
    AddProp(*cage, Prop::Cylinder, {0.08f, 1.0f, 0.08f}, {x, 1.0f, z}, {0, 0, 0}, {0.45f, 0.32f, 0.2f, 1});
  }
  AddProp(*cage, Prop::Box, {1.4f, 0.12f, 1.4f}, {0.0f, 2.05f, 0.0f}, {0, 0, 0}, {0.45f, 0.32f, 0.2f, 1});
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
