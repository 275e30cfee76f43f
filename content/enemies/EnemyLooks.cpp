/*
 * Hangs coloured primitive meshes on a body's parts. DressBody makes one material per palette
 * colour, then gives each BodyPart a child whose scale turns a shared mesh into the part's
 * BodyShape; the head also gets eyes. AddProp fixes a single decoration to any object and serves
 * the enemy and effect templates as well. Scale is set on the added child only, so the part's own
 * children keep their size.
 */
#include "content/enemies/EnemyLooks.h"

#include "content/body/BodyPart.h"
#include "content/body/HumanoidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace content {
namespace {

engine::MeshPtr MeshFor(Prop kind) {
  switch (kind) {
    case Prop::Box:
      return engine::Mesh::Box();
    case Prop::Sphere:
      return engine::Mesh::Sphere();
    case Prop::Cone:
      return engine::Mesh::Cone();
    case Prop::Cylinder:
      return engine::Mesh::Cylinder();
  }
  return engine::Mesh::Box();
}

}  // namespace

// Two dark eyes on the face (+Z, the way the body walks), so a player sees at a glance that an
// enemy is coming toward them and not walking away.
static void AddEyes(engine::SceneObject& head, const BodyShape& s) {
  // Everything is a fraction of the head's radius, so the eyes grow with the body. Each eye's
  // centre is about 0.99 r from the head's centre, practically on the surface, so the box stays
  // partly visible.
  const float r = s.size.x * 0.5f;
  const glm::vec4 dark{0.08f, 0.07f, 0.09f, 1.0f};
  for (float side : {-1.0f, 1.0f}) {
    AddProp(head, Prop::Box, {r * 0.28f, r * 0.36f, r * 0.12f},
            s.center + glm::vec3(side * r * 0.38f, r * 0.32f, r * 0.86f), {0, 0, 0}, dark);
  }
}

engine::SceneObject* AddProp(engine::SceneObject& part, Prop kind, const glm::vec3& size, const glm::vec3& position,
                             const glm::vec3& eulerDegrees, const glm::vec4& color, float emission) {
  engine::SceneObject* o = part.AddChild("Prop");
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalEulerAngles(eulerDegrees);
  // Size is a local scale and multiplies with the parent's: a shard under IcePieces, itself scaled
  // to 0.5, comes out half as large.
  o->transform().SetLocalScale(size);
  auto mat = engine::Material::Create("prop", color);
  mat->emission = emission;
  o->AddComponent<engine::MeshRenderer>(MeshFor(kind), mat);
  return o;
}

// Needs the parts from BuildHumanoidBody in place, and adds another set of looks if called twice.
// The enemy templates find the children by the name "Look".
void DressBody(engine::SceneObject& root, const BodyPalette& palette) {
  auto skin = engine::Material::Create("skin", palette.skin);
  auto shirt = engine::Material::Create("shirt", palette.shirt);
  auto trousers = engine::Material::Create("trousers", palette.trousers);
  auto boots = engine::Material::Create("boots", palette.boots);
  for (BodyPart* part : root.GetComponentsInChildren<BodyPart>(true)) {
    const BodyShape& s = part->shape;
    engine::SceneObject* look = part->gameObject()->AddChild("Look");
    // The part's origin is its joint, so the mesh moves to the shape's centre. A thigh 0.44 long
    // sits 0.22 below the joint and gets a Y scale of 0.22.
    look->transform().SetLocalPosition(s.center);
    // The shared capsule is 2 m tall and 1 m across; boxes and spheres are 1 m.
    look->transform().SetLocalScale(
        s.primitive == BodyPrimitive::Capsule ? glm::vec3(s.size.x, s.size.y * 0.5f, s.size.z) : s.size);
    engine::MeshPtr mesh = s.primitive == BodyPrimitive::Sphere    ? engine::Mesh::Sphere()
                           : s.primitive == BodyPrimitive::Capsule ? engine::Mesh::Capsule()
                                                                   : engine::Mesh::Box();
    engine::MaterialPtr mat = s.colour == BodyColourSlot::Skin       ? skin
                              : s.colour == BodyColourSlot::Shirt    ? shirt
                              : s.colour == BodyColourSlot::Trousers ? trousers
                                                                     : boots;
    auto* r = look->AddComponent<engine::MeshRenderer>(mesh, mat);
    r->castShadows = part->index == 0;  // one blob under the hips is enough
    // The head is recognised by its name in the part table; renaming it there would drop the eyes
    // without an error.
    if (HumanoidPartName(part->index) == "Head") AddEyes(*part->gameObject(), s);
  }
}

}  // namespace content
