/*
 * Fills empty root objects with meshes, colliders and layers, one builder function for each
 * template key. Most builders list coloured parts, each placed by a matrix, and merge them into a
 * single mesh that is shown with one shared material, so a prop costs one renderer however many
 * parts it has. Colliders are added separately as simple shapes and only roughly follow what is
 * seen; props without one cannot be hit. Registration at the end ties the keys to the builders.
 */
#include "content/scenery/SceneryTemplates.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CollisionCatcher.h"
#include "game/level/StopPositionRefs.h"

namespace content {

namespace {

using engine::Mesh;
using engine::MeshPtr;
using engine::SceneObject;
using glm::mat4;
using glm::vec3;
using glm::vec4;

const mat4 I(1.0f);

// The matrix scales first, then turns about Y, then moves, so s stretches a part along its own
// axes and p is never scaled.
mat4 At(vec3 p, vec3 s = vec3(1.0f), float yawDeg = 0.0f) {
  return glm::scale(glm::rotate(glm::translate(I, p), glm::radians(yawDeg), vec3(0, 1, 0)), s);
}

// Vertex colours carry the look; one white lit material serves all scenery.
engine::MaterialPtr Lit() {
  // Built on the first call and returned again by later ones, so a setting changed here changes
  // for all scenery.
  static engine::MaterialPtr m = [] {
    auto mat = engine::Material::Create("Scenery", vec4(1.0f));
    mat->pattern = engine::MaterialPattern::None;
    return mat;
  }();
  return m;
}

engine::MeshRenderer* Show(SceneObject& o, MeshPtr mesh, bool shadow = true) {
  auto* r = o.AddComponent<engine::MeshRenderer>(std::move(mesh), Lit());
  r->castShadows = shadow;
  return r;
}

// Values of f above 1 lighten: 0.55 * 1.1 gives 0.605. Nothing is clamped, and alpha is kept.
vec4 Shade(vec4 c, float f) {
  return vec4(vec3(c) * f, c.a);
}

// Recolours the mesh in place and returns the same one, so pass a freshly made mesh, not one in
// use elsewhere.
MeshPtr Tinted(std::shared_ptr<Mesh> m, vec4 color) {
  m->SetColor(color);
  return m;
}

// ---- the run ----

void BuildStopPosition(SceneObject& root) {
  // Tall enough for the player's body, whose origin walks 3.3 m above the road; thin along the
  // road so the player halts close to the marked spot.
  root.SetLayer(engine::Layers::StopPosition);
  auto* box = root.AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  // With its centre at 3, the box spans heights 0 to 6, which takes in the player's origin at 3.3.
  box->size = vec3(4.0f, 6.0f, 1.0f);
  box->center = vec3(0.0f, 3.0f, 0.0f);
  auto* catcher = root.AddComponent<CollisionCatcher>();
  auto* refs = root.AddComponent<StopPositionRefs>();
  refs->stopCollider = box;
  refs->collisionCatcher = catcher;
}

// ---- ground and road ----

void BuildGround(SceneObject& root) {
  root.SetLayer(engine::Layers::Ground);
  Show(root, Tinted(Mesh::CreatePlane(1.0f, 1.0f, 1, 1), vec4(0.47f, 0.66f, 0.33f, 1)), false);
  auto* box = root.AddComponent<engine::BoxCollider>();  // arrows that miss stick here
  box->size = vec3(1.0f, 0.2f, 1.0f);
  // Half the thickness is 0.1, so the top face lies at height 0, level with the visible plane.
  box->center = vec3(0.0f, -0.1f, 0.0f);
}

// Has no collider: whatever lands on the road must be stopped by the ground beneath it.
void BuildPathStrip(SceneObject& root) {
  root.SetLayer(engine::Layers::Ground);
  Show(root, Tinted(Mesh::CreatePlane(1.0f, 1.0f, 1, 1), vec4(0.74f, 0.6f, 0.4f, 1)), false);
}

// ---- trees and rocks ----

void BuildBroadleaf(SceneObject& root) {
  std::vector<Mesh::Part> parts;
  parts.push_back({Mesh::CreateCylinder(0.22f, 0.16f, 2.6f, 7), At({0, 1.3f, 0}), vec4(0.45f, 0.31f, 0.2f, 1)});
  // The main crown starts near height 1.9 (3.6 - 1.7) and so swallows the trunk's top at 2.6.
  parts.push_back({Mesh::CreateIcosphere(1.7f, 1, 0.18f, 11), At({0, 3.6f, 0}), vec4(0.3f, 0.58f, 0.25f, 1)});
  parts.push_back({Mesh::CreateIcosphere(1.1f, 1, 0.2f, 12), At({0.9f, 4.4f, 0.3f}), vec4(0.34f, 0.63f, 0.27f, 1)});
  parts.push_back({Mesh::CreateIcosphere(1.0f, 1, 0.2f, 13), At({-0.8f, 4.2f, -0.4f}), vec4(0.28f, 0.55f, 0.24f, 1)});
  Show(root, Mesh::Combine(parts, "Tree_1"));
  // Only a thin column up to height 5 is solid; a shot through the outer leaves meets nothing.
  auto* trunk = root.AddComponent<engine::CapsuleCollider>();
  trunk->radius = 0.3f;
  trunk->height = 5.0f;
  trunk->center = vec3(0.0f, 2.5f, 0.0f);
}

void BuildPine(SceneObject& root) {
  Show(root, Mesh::CreateTree(6.5f, vec4(0.42f, 0.29f, 0.19f, 1), vec4(0.17f, 0.42f, 0.27f, 1)));
  auto* trunk = root.AddComponent<engine::CapsuleCollider>();
  trunk->radius = 0.35f;
  trunk->height = 6.0f;
  trunk->center = vec3(0.0f, 3.0f, 0.0f);
}

void BuildRock(SceneObject& root, bool flat) {
  const vec3 s = flat ? vec3(1.6f, 0.6f, 1.2f) : vec3(1.0f, 0.85f, 1.0f);
  const vec4 c = flat ? vec4(0.56f, 0.55f, 0.53f, 1) : vec4(0.5f, 0.5f, 0.52f, 1);
  // The lift shrinks with the height factor, so both shapes sit partly buried: the flat one is
  // centred at 0.27 with a half height near 0.48, about 0.2 below ground.
  Show(root, Mesh::Combine({{Mesh::CreateIcosphere(0.8f, 1, 0.28f, flat ? 21u : 22u), At({0, 0.45f * s.y, 0}, s), c}},
                           flat ? "Rock_2" : "Rock_1"));
  // Both shapes share this sphere, so a change here affects Rock_1 and Rock_2 alike.
  auto* sphere = root.AddComponent<engine::SphereCollider>();
  sphere->radius = 0.7f;
  sphere->center = vec3(0.0f, 0.4f, 0.0f);
}

// ---- built things ----

void BuildFence(SceneObject& root) {
  // One metre along +Z; a level scales Z for longer runs.
  const vec4 wood(0.55f, 0.4f, 0.25f, 1);
  std::vector<Mesh::Part> parts;
  // Posts end at 0.45 + 0.05 = 0.5, flush with the rails, so neighbouring pieces one metre apart
  // join without a gap.
  for (float z : {-0.45f, 0.45f}) parts.push_back({Mesh::Box(), At({0, 0.55f, z}, {0.1f, 1.1f, 0.1f}), wood});
  for (float y : {0.4f, 0.85f}) parts.push_back({Mesh::Box(), At({0, y, 0}, {0.05f, 0.1f, 1.0f}), Shade(wood, 1.1f)});
  Show(root, Mesh::Combine(parts, "Fence"), false);
}

void BuildHouse(SceneObject& root) {
  std::vector<Mesh::Part> parts;
  parts.push_back({Mesh::Box(), At({0, 1.5f, 0}, {5.0f, 3.0f, 4.0f}), vec4(0.9f, 0.84f, 0.7f, 1)});
  parts.push_back(
      {Mesh::CreateCone(3.9f, 2.2f, 4), At({0, 3.0f, 0}, {1.0f, 1.0f, 0.8f}, 45.0f), vec4(0.68f, 0.3f, 0.24f, 1)});
  // The front wall is at z = 2. Door and window reach from 1.985 to 2.035, standing proud of it so
  // that the surfaces don't flicker against each other.
  parts.push_back({Mesh::Box(), At({0, 0.9f, 2.01f}, {1.0f, 1.8f, 0.05f}), vec4(0.45f, 0.3f, 0.2f, 1)});
  parts.push_back({Mesh::Box(), At({1.6f, 1.8f, 2.01f}, {0.8f, 0.7f, 0.05f}), vec4(0.55f, 0.75f, 0.9f, 1)});
  Show(root, Mesh::Combine(parts, "House"));
  // Covers the walls and the lower roof; the roof's tip, at 5.2, rises above it.
  auto* box = root.AddComponent<engine::BoxCollider>();
  box->size = vec3(5.0f, 4.5f, 4.0f);
  box->center = vec3(0.0f, 2.25f, 0.0f);
}

void BuildBridge(SceneObject& root) {
  const vec4 wood(0.58f, 0.42f, 0.27f, 1);
  std::vector<Mesh::Part> parts;
  parts.push_back({Mesh::Box(), At({0, 0.15f, 0}, {4.0f, 0.3f, 8.0f}), wood});
  for (float x : {-1.9f, 1.9f}) {
    parts.push_back({Mesh::Box(), At({x, 0.9f, 0}, {0.12f, 0.12f, 8.0f}), Shade(wood, 0.9f)});
    // Gives five posts a side, from -3.8 to 3.8. The limit is slightly over 3.8 so that rounding
    // in the repeated additions can't drop the last one.
    for (float z = -3.8f; z <= 3.81f; z += 1.9f)
      parts.push_back({Mesh::Box(), At({x, 0.5f, z}, {0.14f, 0.9f, 0.14f}), Shade(wood, 0.85f)});
  }
  Show(root, Mesh::Combine(parts, "Bridge"));
  root.SetLayer(engine::Layers::Ground);
  // Only the deck is solid, with its top at 0.3; arrows pass through the rails.
  auto* deck = root.AddComponent<engine::BoxCollider>();
  deck->size = vec3(4.0f, 0.3f, 8.0f);
  deck->center = vec3(0.0f, 0.15f, 0.0f);
}

void BuildTent(SceneObject& root) {
  std::vector<Mesh::Part> parts;
  parts.push_back({Mesh::CreateCone(1.9f, 2.4f, 4), At({0, 0, 0}, vec3(1.0f), 45.0f), vec4(0.82f, 0.74f, 0.52f, 1)});
  // The pole spans 2.3 to 2.9, so its foot is hidden inside the tip at 2.4.
  parts.push_back({Mesh::CreateCylinder(0.04f, 0.04f, 0.6f, 4), At({0, 2.6f, 0}), vec4(0.4f, 0.3f, 0.2f, 1)});
  Show(root, Mesh::Combine(parts, "Tent"));
}

void BuildCampfire(SceneObject& root) {
  std::vector<Mesh::Part> parts;
  // A log looks the same from both ends, so three turns of 60 degrees spread six ends evenly round
  // the circle.
  for (float yaw : {0.0f, 60.0f, 120.0f})
    parts.push_back({Mesh::Box(), At({0, 0.1f, 0}, {0.15f, 0.15f, 1.0f}, yaw), vec4(0.4f, 0.27f, 0.16f, 1)});
  for (int i = 0; i < 7; ++i) {
    const float a = glm::radians(i * 360.0f / 7.0f);
    // Each stone gets its own last argument, 30 to 36. The ring's inner edge, about 0.49, just
    // meets the log ends at 0.5.
    parts.push_back({Mesh::CreateIcosphere(0.16f, 0, 0.2f, 30u + static_cast<uint32_t>(i)),
                     At({0.65f * std::cos(a), 0.08f, 0.65f * std::sin(a)}), vec4(0.48f, 0.47f, 0.46f, 1)});
  }
  Show(root, Mesh::Combine(parts, "Campfire"), false);
  SceneObject* flame = root.AddChild("Flame");
  // The flame needs a material of its own, since emission set on the shared one would make all
  // scenery glow.
  auto flameMat = engine::Material::Create("Flame", vec4(1.0f, 0.6f, 0.15f, 1.0f));
  flameMat->pattern = engine::MaterialPattern::None;
  flameMat->emission = 1.0f;
  flame->AddComponent<engine::MeshRenderer>(Mesh::CreateCone(0.35f, 0.9f, 6), flameMat);
}

}  // namespace

// Keys must match those in kKnownLevelTemplates, which levels are checked against. The rocks use
// lambdas because a builder receives only the root.
void RegisterSceneryTemplates() {
  using engine::Assets;
  Assets::RegisterTemplate("StopPosition", BuildStopPosition);
  Assets::RegisterTemplate("Ground", BuildGround);
  Assets::RegisterTemplate("PathStrip", BuildPathStrip);
  Assets::RegisterTemplate("Tree_1", BuildBroadleaf);
  Assets::RegisterTemplate("Tree_2", BuildPine);
  Assets::RegisterTemplate("Rock_1", [](SceneObject& r) { BuildRock(r, false); });
  Assets::RegisterTemplate("Rock_2", [](SceneObject& r) { BuildRock(r, true); });
  Assets::RegisterTemplate("Fence", BuildFence);
  Assets::RegisterTemplate("House", BuildHouse);
  Assets::RegisterTemplate("Bridge", BuildBridge);
  Assets::RegisterTemplate("Tent", BuildTent);
  Assets::RegisterTemplate("Campfire", BuildCampfire);
}

}  // namespace content
