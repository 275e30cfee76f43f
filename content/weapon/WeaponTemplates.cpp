/*
 * Describes the arrows and bows as two tables and registers one template per row, keyed by the
 * row's key. A template's builder receives an empty root object and fills it from its row:
 * BuildArrow adds collider, body, skins and hit effects, BuildBow adds the meshes, spawn point,
 * preview arrow, arms and animator. Each builder also puts a refs component on the root, ArrowRefs
 * or BowRefs, through which the game reaches the parts without searching for them by name. Forward
 * is +z in both models, with the arrow's tip and the bow's spawn point on that side.
 */
#include "content/weapon/WeaponTemplates.h"

#include <string>

#include "content/weapon/BowIcons.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Icons.h"
#include "game/core/CollisionCatcher.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/BowRefs.h"

namespace content {
namespace {

using engine::ParticlePreset;

// One row of the arrow table. The rows are filled by position, so a field added or moved here must
// be added or moved in every row too.
struct ArrowKind {
  // The template's registration key; the name below is the one stored in ArrowRefs.
  const char* key;
  const char* name;
  EnumArrowType type;
  EnumArrowSkills skill;
  glm::vec4 color;
  // Emission strength, shared by the arrow's three skins; 0 for the plain arrow.
  float glow;
  // Look of the first hit effect only; the dust and head effects are the same for every arrow.
  ParticlePreset impact;
  engine::IconKind icon;
};

// Makes a one-shot effect as a child at a fixed local place. It stays silent until something plays
// it.
engine::ParticleSystem* Effect(engine::SceneObject& parent, const char* name, ParticlePreset preset, glm::vec4 color,
                               glm::vec3 position) {
  engine::SceneObject* o = parent.AddChild(name);
  o->transform().SetLocalPosition(position);
  engine::ParticleSettings s = engine::ParticleSystem::Preset(preset, color);
  // The preset's own start and loop settings are overridden, or the effect could go off as soon as
  // the arrow is built, or never end.
  s.playOnAwake = false;
  s.loop = false;
  return o->AddComponent<engine::ParticleSystem>(s);
}

// The mesh is 0.9 long, the same as the hit collider in BuildArrow; change both together or hits
// stop matching what is seen.
engine::SceneObject* Skin(engine::SceneObject& root, const char* name, glm::vec4 tint, float glow) {
  engine::SceneObject* o = root.AddChild(name);
  auto mat = engine::Material::Create(std::string("arrow-") + name, tint);
  mat->emission = glow;
  o->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateArrowShape(0.9f), mat);
  return o;
}

// Builds the arrow at rest: kinematic, weightless and with its collider off. Whatever shoots it
// has to turn the collider on, since a disabled one reports no hits.
void BuildArrow(engine::SceneObject& root, const ArrowKind& k) {
  root.SetLayer(engine::Layers::Arrow);
  auto* refs = root.AddComponent<ArrowRefs>();
  refs->ArrowName = k.name;
  refs->Type = k.type;
  refs->FirstSkillType = k.skill;
  refs->RoundIcon = engine::Icons::Get(k.icon);
  // One picture serves both the round and the square slot.
  refs->SqrIcon = refs->RoundIcon;
  // The hit collider: a thin box along the shaft, off while the arrow sits on the bow.
  auto* box = root.AddComponent<engine::BoxCollider>();
  // A trigger reports contacts without pushing what it touches, so the arrow causes no physical
  // shove of its own.
  box->isTrigger = true;
  box->size = glm::vec3(0.12f, 0.12f, 0.9f);
  box->SetEnabled(false);
  refs->colisionCollider = box;
  auto* rb = root.AddComponent<engine::Rigidbody>();
  // Kinematic and without gravity, the body stays where its transform is put until the shooting
  // code changes that.
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  // A thin, fast arrow could pass through a target between two physics steps; continuous detection
  // is there to catch such hits.
  rb->collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
  refs->collisionCatcher = root.AddComponent<CollisionCatcher>();
  refs->skinDefault = Skin(root, "Skin", k.color, k.glow);
  // The reward skins have fixed tints in place of the arrow's colour but keep its glow: a fire
  // arrow turns from orange to gold, still at 0.5. The three skins lie in the same place, so only
  // one should be active at a time; here it is the default.
  engine::SceneObject* gold = Skin(root, "SkinRoyal", {1.0f, 0.85f, 0.3f, 1.0f}, k.glow);
  gold->SetActive(false);
  refs->skinReward_1 = gold;
  engine::SceneObject* dark = Skin(root, "SkinComposite", {0.35f, 0.3f, 0.45f, 1.0f}, k.glow);
  dark->SetActive(false);
  refs->skinReward_2 = dark;
  // z 0.45 is half the 0.9 length, so the hit effects start at the tip. The list holds the arrow's
  // own effect at index 0 and the common dust at index 1.
  refs->collisionEffect.emplace_back(Effect(root, "Impact", k.impact, k.color, {0, 0, 0.45f}));
  refs->collisionEffect.emplace_back(
      Effect(root, "ImpactDust", ParticlePreset::Burst, {0.8f, 0.75f, 0.65f, 1}, {0, 0, 0.45f}));
  refs->headEffect = Effect(root, "HeadHit", ParticlePreset::Sparks, {1.0f, 0.95f, 0.6f, 1}, {0, 0, 0.45f});
}

// One row of the bow table, filled by position like the arrow rows.
struct BowKind {
  // Registration key, and also part of the shop picture's name, so it must be unique among the
  // bows.
  const char* key;
  const char* name;
  const char* analytics;
  EnumBowType type;
  glm::vec4 wood;
  glm::vec4 trim;
  bool rewarded;
  // Copied as it stands next to the rewarded flag. The rewarded bows carry 3 and 5, the others 0
  // to 2000, so read the two fields together and don't compare costs across the two groups.
  int cost;
};

// One half of the bow; sign is 1 for the upper limb and -1 for the lower, which mirrors offset and
// tilt across the grip.
void Limb(engine::SceneObject& parent, const char* name, float sign, glm::vec4 color) {
  engine::SceneObject* limb = parent.AddChild(name);
  limb->transform().SetLocalPosition({0.0f, sign * 0.06f, 0.0f});
  // Tilt and scale sit on this child while the limb stays unrotated and unscaled. Turning the limb
  // therefore swings the mesh about a point 0.06 from the grip's middle, without distorting it.
  engine::SceneObject* look = limb->AddChild("Look");
  look->transform().SetLocalPosition({0.0f, sign * 0.26f, -0.05f});
  // The sign makes both tips lean back toward the string: -14 degrees about x tips the upper end
  // to -z, and +14 does the same for the lower end.
  look->transform().SetLocalEulerAngles({sign * -14.0f, 0.0f, 0.0f});
  look->transform().SetLocalScale({0.035f, 0.27f, 0.05f});
  look->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(), engine::Material::Create("bow-limb", color));
}

void BuildBow(engine::SceneObject& root, const BowKind& k) {
  auto* refs = root.AddComponent<BowRefs>();
  refs->Name = k.name;
  refs->AnaliticsName = k.analytics;
  refs->Type = k.type;
  refs->isRewarded = k.rewarded;
  refs->Cost = k.cost;
  // "Bow_Elven" yields the picture "icon:bow-Bow_Elven". BowIcon looks the name up first, so
  // building the same bow again reuses the registered picture.
  refs->Icon = BowIcon(k.key, k.wood, k.trim);
  // A recurve bow held upright: grip, two limbs and a string, the arrow on the rest.
  engine::SceneObject* grip = root.AddChild("Grip");
  grip->transform().SetLocalScale({0.05f, 0.08f, 0.06f});
  grip->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(), engine::Material::Create("bow-grip", k.trim));
  Limb(root, "UpperLimb", 1.0f, k.wood);
  Limb(root, "LowerLimb", -1.0f, k.wood);
  engine::SceneObject* string = root.AddChild("String");
  // Behind the grip, on the side the limbs lean to; the arrow's side is +z. As with the limbs, the
  // scale is on the child, so the string object can be moved without stretching.
  string->transform().SetLocalPosition({0.0f, 0.0f, -0.16f});
  engine::SceneObject* line = string->AddChild("Look");
  line->transform().SetLocalScale({0.006f, 0.55f, 0.006f});
  line->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                           engine::Material::Create("bow-string", {0.95f, 0.95f, 0.9f, 1}));
  engine::SceneObject* spawn = root.AddChild("ArrowSpawn");
  spawn->transform().SetLocalPosition({0.0f, 0.0f, 0.25f});
  // Refers to the child's own transform, so ArrowSpawn must live as long as the bow's refs are
  // used.
  refs->arrowsSpawnTransform = &spawn->transform();
  // The arrow shown on the bow in the shop (hidden in the player's hands).
  engine::SceneObject* preview = root.AddChild("PreviewArrow");
  preview->transform().SetLocalPosition({0.0f, 0.0f, 0.1f});
  engine::SceneObject* shaft = preview->AddChild("Shaft");
  // The cylinder stands along y; a quarter turn about x lays it along z, the direction of the
  // shot. The head is turned the same way, which brings the cone's point to the front.
  shaft->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  shaft->transform().SetLocalScale({0.014f, 0.3f, 0.014f});
  shaft->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                            engine::Material::Create("preview-shaft", k.trim));
  engine::SceneObject* head = preview->AddChild("Head");
  head->transform().SetLocalPosition({0.0f, 0.0f, 0.32f});
  head->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  head->transform().SetLocalScale({0.035f, 0.06f, 0.035f});
  head->AddComponent<engine::MeshRenderer>(engine::Mesh::Cone(),
                                           engine::Material::Create("preview-head", {0.85f, 0.85f, 0.9f, 1}));
  // Whoever shows the bow in the shop has to activate it through refs->PreviewArrow.
  preview->SetActive(false);
  refs->PreviewArrow = preview;
  // The archer's hand on the grip.
  engine::SceneObject* arms = root.AddChild("Arms");
  engine::SceneObject* hand = arms->AddChild("Hand");
  hand->transform().SetLocalPosition({0.04f, -0.02f, -0.02f});
  hand->transform().SetLocalScale({0.09f, 0.1f, 0.09f});
  hand->AddComponent<engine::MeshRenderer>(engine::Mesh::Sphere(),
                                           engine::Material::Create("hand", {0.93f, 0.76f, 0.62f, 1}));
  engine::SceneObject* sleeve = arms->AddChild("Sleeve");
  sleeve->transform().SetLocalPosition({0.14f, -0.12f, -0.22f});
  sleeve->transform().SetLocalEulerAngles({-60.0f, 0.0f, 20.0f});
  sleeve->transform().SetLocalScale({0.07f, 0.2f, 0.07f});
  sleeve->AddComponent<engine::MeshRenderer>(engine::Mesh::Capsule(),
                                             engine::Material::Create("sleeve", {0.3f, 0.45f, 0.3f, 1}));
  refs->ArmsObject = arms;
  auto* animator = root.AddComponent<engine::Animator>();
  animator->controller = engine::AnimController::Bow;
  refs->animator = animator;
}

}  // namespace

void RegisterWeaponTemplates() {
  // Row order has no effect on lookup, which goes by key. Holy, Dragon and Demonic have no first
  // skill and carry EnumArrowSkills::None.
  static const ArrowKind kArrows[] = {
      {"Arrow_Default",
       "Arrow",
       EnumArrowType::Default,
       EnumArrowSkills::Default_1,
       {1.0f, 1.0f, 1.0f, 1},
       0.0f,
       ParticlePreset::Burst,
       engine::IconKind::ArrowPlain},
      {"Arrow_Fire",
       "Fire Arrow",
       EnumArrowType::Fire,
       EnumArrowSkills::Fire_1,
       {1.0f, 0.45f, 0.15f, 1},
       0.5f,
       ParticlePreset::Fire,
       engine::IconKind::ArrowFlame},
      {"Arrow_Ice",
       "Ice Arrow",
       EnumArrowType::Ice,
       EnumArrowSkills::Ice_1,
       {0.6f, 0.9f, 1.0f, 1},
       0.4f,
       ParticlePreset::Frost,
       engine::IconKind::ArrowSnowflake},
      {"Arrow_Electro",
       "Electro Arrow",
       EnumArrowType::Electro,
       EnumArrowSkills::Electro_1,
       {1.0f, 0.95f, 0.3f, 1},
       0.6f,
       ParticlePreset::Electric,
       engine::IconKind::ArrowBolt},
      {"Arrow_Tornado",
       "Tornado Arrow",
       EnumArrowType::Tornado,
       EnumArrowSkills::Tornado_1,
       {0.75f, 0.95f, 0.85f, 1},
       0.3f,
       ParticlePreset::Smoke,
       engine::IconKind::ArrowSwirl},
      {"Arrow_Magic",
       "Magic Arrow",
       EnumArrowType::Magic,
       EnumArrowSkills::Magic_1,
       {0.85f, 0.45f, 1.0f, 1},
       0.6f,
       ParticlePreset::Magic,
       engine::IconKind::ArrowMagicStar},
      {"Arrow_Universe",
       "Universe Arrow",
       EnumArrowType::Universe,
       EnumArrowSkills::Universe_1,
       {0.35f, 0.4f, 0.95f, 1},
       0.6f,
       ParticlePreset::Magic,
       engine::IconKind::ArrowPlanet},
      {"Arrow_Holy",
       "Holy Arrow",
       EnumArrowType::Holy,
       EnumArrowSkills::None,
       {1.0f, 0.95f, 0.7f, 1},
       0.8f,
       ParticlePreset::Sparks,
       engine::IconKind::ArrowHalo},
      {"Arrow_Dragon",
       "Dragon Arrow",
       EnumArrowType::Dragon,
       EnumArrowSkills::None,
       {0.3f, 0.85f, 0.35f, 1},
       0.5f,
       ParticlePreset::Fire,
       engine::IconKind::ArrowDragon},
      {"Arrow_Demonic",
       "Demonic Arrow",
       EnumArrowType::Demonic,
       EnumArrowSkills::None,
       {0.75f, 0.1f, 0.15f, 1},
       0.6f,
       ParticlePreset::Fire,
       engine::IconKind::ArrowDemonHorns},
  };
  // Each builder captures its own copy of the row, not a reference to the loop variable. The text
  // pointers in that copy stay valid because they point to string literals.
  for (const ArrowKind& k : kArrows)
    engine::Assets::RegisterTemplate(k.key, [k](engine::SceneObject& root) { BuildArrow(root, k); });

  static const BowKind kBows[] = {
      {"Bow_Default",
       "Hunter's Bow",
       "bow_default",
       EnumBowType::Default,
       {0.55f, 0.36f, 0.2f, 1},
       {0.3f, 0.2f, 0.12f, 1},
       false,
       0},
      {"Bow_Elven",
       "Elven Bow",
       "bow_elven",
       EnumBowType::Elven,
       {0.85f, 0.8f, 0.55f, 1},
       {0.3f, 0.6f, 0.35f, 1},
       false,
       500},
      {"Bow_Ghost",
       "Ghost Bow",
       "bow_ghost",
       EnumBowType::Ghost,
       {0.75f, 0.85f, 0.95f, 1},
       {0.4f, 0.5f, 0.7f, 1},
       true,
       3},
      {"Bow_Oak",
       "Oak Bow",
       "bow_oak",
       EnumBowType::Oak,
       {0.42f, 0.28f, 0.15f, 1},
       {0.2f, 0.35f, 0.15f, 1},
       false,
       1000},
      {"Bow_RoyalGuard",
       "Royal Guard Bow",
       "bow_royal_guard",
       EnumBowType::RoyalGuard,
       {0.85f, 0.7f, 0.25f, 1},
       {0.6f, 0.1f, 0.12f, 1},
       true,
       5},
      {"Bow_Composite",
       "Composite Bow",
       "bow_composite",
       EnumBowType::Composite,
       {0.25f, 0.22f, 0.3f, 1},
       {0.7f, 0.7f, 0.75f, 1},
       false,
       2000},
  };
  // The same scheme as for the arrows: a new bow needs only a row above with its own key and type,
  // and no new builder code.
  for (const BowKind& k : kBows)
    engine::Assets::RegisterTemplate(k.key, [k](engine::SceneObject& root) { BuildBow(root, k); });
}

}  // namespace content
