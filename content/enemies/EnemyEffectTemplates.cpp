/*
 * Builds the visuals and objects that appear when enemies are hit, frozen or transformed.
 * AddEnemyEffects hangs freeze, burn and shock groups under an enemy and leaves them inactive; the
 * burn and shock particles are set to play on awake, so showing the group is enough to start them.
 * RegisterEnemyEffectTemplates gives the asset catalog one lambda per key, and the lambdas fill
 * the root they receive through the small helpers for texts, shards, particles, materials and
 * items.
 */
#include "content/enemies/EnemyEffectTemplates.h"

#include <string>

#include "content/enemies/EnemyLooks.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyTextRefs.h"
#include "game/enemy/TextPopUpAnimation.h"
#include "game/weapon/FreezeEffectRefs.h"

namespace content {
namespace {

const glm::vec4 kIce{0.7f, 0.9f, 1.0f, 1.0f};

// Preset returns a complete settings struct, so loop and playOnAwake are overwritten after it; the
// rest of the preset stays as it is.
engine::ParticleSystem* Particles(engine::SceneObject& parent, const char* name, engine::ParticlePreset preset,
                                  glm::vec4 color, glm::vec3 position, bool loop) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  engine::ParticleSettings s = engine::ParticleSystem::Preset(preset, color);
  s.loop = loop;
  s.playOnAwake = true;
  return o->AddComponent<engine::ParticleSystem>(s);
}

// A handful of ice shards around a body of this height; girth scales their ring and size.
void AddShards(engine::SceneObject& parent, float height, float girth = 1.0f) {
  // Six shards stand 60 degrees apart on a circle of radius 0.3 * girth. i % 3 cycles through
  // three heights, 0.27, 0.486 and 0.702 for a 1.8 m body, so shards i and i + 3 face each other
  // at the same level.
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 60.0f;
    const float x = 0.3f * girth * glm::cos(glm::radians(a)), z = 0.3f * girth * glm::sin(glm::radians(a));
    AddProp(parent, Prop::Box, glm::vec3(0.18f, 0.26f, 0.14f) * girth,
            {x, height * (0.15f + 0.12f * static_cast<float>(i % 3)), z}, {20.0f * static_cast<float>(i), a, 35.0f},
            kIce, 0.3f);
  }
}

void BuildText(engine::SceneObject& root, const char* caption, glm::vec4 color) {
  // Half a metre above the crown of a 1.8 m enemy. A template for a taller body overrides this
  // after the call, as BossDamageText does.
  root.transform().SetLocalPosition({0.0f, 2.3f, 0.0f});
  auto* text = root.AddComponent<engine::WorldText>();
  text->text = caption;
  text->color = color;
  text->height = 0.35f;
  auto* refs = root.AddComponent<EnemyTextRefs>();
  refs->Text = text;
  refs->Animation = root.AddComponent<TextPopUpAnimation>();
}

// A material asset: a template whose renderer carries the material (it is never instantiated).
void BuildMaterial(engine::SceneObject& root, engine::MaterialPtr material) {
  root.AddComponent<engine::MeshRenderer>(nullptr, std::move(material));
}

// Mesh and collider are both centred half the height above the root, so the item rests on its
// origin: a pumpkin 0.65 high is centred at 0.325. The collider is a box for round kinds too.
void BuildItem(engine::SceneObject& root, Prop kind, glm::vec3 size, glm::vec4 color) {
  AddProp(root, kind, size, {0.0f, size.y * 0.5f, 0.0f}, {0, 0, 0}, color);
  auto* box = root.AddComponent<engine::BoxCollider>();
  box->size = size;
  box->center = {0.0f, size.y * 0.5f, 0.0f};
  root.AddComponent<engine::Rigidbody>()->SetMass(20.0f);
}

}  // namespace

// Hiding works on two levels: the whole group is inactive, and inside it the crust is on while the
// pieces are off. Activating the group therefore shows the crust alone, and the pieces must be
// switched on separately.
FreezeEffectRefs* AddFreezeEffect(engine::SceneObject& root, float height, float girth) {
  engine::SceneObject* freeze = root.AddChild("FreezeEffect");
  auto* fx = freeze->AddComponent<FreezeEffectRefs>();
  engine::SceneObject* ice = freeze->AddChild("Ice");
  // The crust below is sized for a scale of 1, where it is 1.89 high on a 1.8 m body. At 0.1 it
  // starts about 0.19 high, shrunk toward the root's origin at the feet.
  ice->transform().SetLocalScale(glm::vec3(0.1f));
  engine::SceneObject* crust = AddProp(*ice, Prop::Sphere, {0.9f * girth, height * 1.05f, 0.7f * girth},
                                       {0.0f, height * 0.5f, 0.0f}, {0, 0, 0}, {kIce.r, kIce.g, kIce.b, 0.45f}, 0.2f);
  // AddProp has no parameter for transparency, so the flag that goes with the alpha of 0.45 is set
  // on the finished material.
  if (auto* r = crust->GetComponent<engine::MeshRenderer>()) r->sharedMaterial()->transparent = true;
  engine::SceneObject* pieces = freeze->AddChild("IcePieces");
  pieces->transform().SetLocalScale(glm::vec3(0.5f));
  AddShards(*pieces, height, girth);
  pieces->SetActive(false);
  fx->ice = ice;
  fx->icePieces = pieces;
  freeze->SetActive(false);
  return fx;
}

void AddEnemyEffects(engine::SceneObject& root, EnemyRefs& refs, float height) {
  refs.freezeEffect = AddFreezeEffect(root, height, 1.0f);

  engine::SceneObject* burn = root.AddChild("BurnEffect");
  Particles(*burn, "Flames", engine::ParticlePreset::Fire, {1.0f, 0.55f, 0.1f, 1.0f}, {0.0f, height * 0.5f, 0.0f},
            true);
  // The flames loop and play on awake, so an active group would burn from the moment the enemy
  // appears.
  burn->SetActive(false);
  refs.burnEffect = burn;

  engine::SceneObject* shock = root.AddChild("ShockEffect");
  Particles(*shock, "Sparks", engine::ParticlePreset::Electric, {0.6f, 0.85f, 1.0f, 1.0f}, {0.0f, height * 0.55f, 0.0f},
            true);
  shock->SetActive(false);
  refs.shockEffecct = shock;
}

// Keys are matched as strings. The boss template names "BossFreeze" as its ice material, for
// example, so a key renamed here has to change there too.
void RegisterEnemyEffectTemplates() {
  using engine::Assets;
  Assets::RegisterTemplate("LethalText", [](engine::SceneObject& r) {
    BuildText(r, "LETHAL!", {1.0f, 0.3f, 0.2f, 1});
  });
  Assets::RegisterTemplate("HeadShotText", [](engine::SceneObject& r) {
    BuildText(r, "HEADSHOT!", {1.0f, 0.85f, 0.2f, 1});
  });
  Assets::RegisterTemplate("ImmunityText", [](engine::SceneObject& r) {
    BuildText(r, "IMMUNE", {0.7f, 0.8f, 1.0f, 1});
  });
  // Uses the same shards as the freeze effect, but at full scale and with the default girth.
  Assets::RegisterTemplate("FrozenEnemySkin", [](engine::SceneObject& r) { AddShards(r, 1.8f); });
  Assets::RegisterTemplate("HolyRaiseEffect", [](engine::SceneObject& r) {
    Particles(r, "Raise", engine::ParticlePreset::Magic, {1.0f, 0.95f, 0.6f, 1}, {0.0f, 0.2f, 0.0f}, false);
  });
  Assets::RegisterTemplate("HolyBeamEffect", [](engine::SceneObject& r) {
    Particles(r, "Beam", engine::ParticlePreset::Sparks, {1.0f, 1.0f, 0.8f, 1}, {0.0f, 4.0f, 0.0f}, false);
    // The centre at 4.0 is half the height of 8.0, so the beam rises from the root.
    AddProp(r, Prop::Cylinder, {0.8f, 8.0f, 0.8f}, {0.0f, 4.0f, 0.0f}, {0, 0, 0}, {1.0f, 0.97f, 0.75f, 1}, 1.0f);
  });
  Assets::RegisterTemplate("EnemyFreeze", [](engine::SceneObject& r) {
    auto m = engine::Material::Create("enemy-freeze", {0.75f, 0.9f, 1.0f, 1});
    m->glossiness = 0.6f;
    BuildMaterial(r, m);
  });
  Assets::RegisterTemplate("BossFreeze", [](engine::SceneObject& r) {
    auto m = engine::Material::Create("boss-freeze", {0.7f, 0.88f, 1.0f, 1});
    m->glossiness = 0.8f;
    BuildMaterial(r, m);
  });
  // The points a hit took from the boss, over its head: large, warm and outlined.
  Assets::RegisterTemplate("BossDamageText", [](engine::SceneObject& r) {
    BuildText(r, "-1", {1.0f, 0.45f, 0.2f, 1});
    // Has to follow BuildText, which sets 2.3. The boss is 3.4 tall and its health bar is centred
    // at 4.0, so 4.3 puts the number above both.
    r.transform().SetLocalPosition({0.0f, 4.3f, 0.0f});
    if (auto* t = r.GetComponent<engine::WorldText>()) t->height = 0.55f;
    if (auto* a = r.GetComponent<TextPopUpAnimation>()) a->rise = 0.9f;
  });
  Assets::RegisterTemplate("EnemyDead", [](engine::SceneObject& r) {
    BuildMaterial(r, engine::Material::Create("enemy-dead", {0.42f, 0.4f, 0.4f, 1}));
  });
  Assets::RegisterTemplate("Item_Barrel", [](engine::SceneObject& r) {
    BuildItem(r, Prop::Cylinder, {0.7f, 1.0f, 0.7f}, {0.55f, 0.35f, 0.18f, 1});
  });
  Assets::RegisterTemplate("Item_Pumpkin", [](engine::SceneObject& r) {
    BuildItem(r, Prop::Sphere, {0.8f, 0.65f, 0.8f}, {0.95f, 0.5f, 0.1f, 1});
  });
}

}  // namespace content
