#include "content/env/HazardTemplates.h"

#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CollisionCatcher.h"

namespace content {

void RegisterHazardTemplates() {
  // A pond: a flat, translucent surface with a thin trigger box on the water layer.
  engine::Assets::RegisterTemplate("Water", [](engine::SceneObject& root) {
    root.SetLayer(engine::Layers::Water);
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = glm::vec3(8.0f, 0.3f, 8.0f);
    box->center = glm::vec3(0.0f, 0.0f, 0.0f);
    root.AddComponent<CollisionCatcher>();
    engine::SceneObject* surface = root.AddChild("Surface");
    surface->transform().SetLocalPosition({0.0f, 0.05f, 0.0f});
    surface->transform().SetLocalScale({0.8f, 1.0f, 0.8f});
    auto mat = engine::Material::Create("water", {0.25f, 0.55f, 0.85f, 0.7f});
    mat->transparent = true;
    mat->glossiness = 0.8f;
    surface->AddComponent<engine::MeshRenderer>(engine::Mesh::Plane(), mat);
  });
  // An explosive barrel: red with a hazard band.
  engine::Assets::RegisterTemplate("Barrel", [](engine::SceneObject& root) {
    root.SetLayer(engine::Layers::Barrel);
    auto* box = root.AddComponent<engine::CapsuleCollider>();
    box->isTrigger = true;
    box->radius = 0.45f;
    box->height = 1.2f;
    box->center = glm::vec3(0.0f, 0.6f, 0.0f);
    root.AddComponent<CollisionCatcher>();
    engine::SceneObject* body = root.AddChild("Body");
    body->transform().SetLocalPosition({0.0f, 0.6f, 0.0f});
    body->transform().SetLocalScale({0.8f, 0.6f, 0.8f});
    auto* r = body->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                                       engine::Material::Create("barrel", {0.85f, 0.18f, 0.12f, 1}));
    r->castShadows = true;
    engine::SceneObject* band = root.AddChild("Band");
    band->transform().SetLocalPosition({0.0f, 0.8f, 0.0f});
    band->transform().SetLocalScale({0.84f, 0.08f, 0.84f});
    band->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                             engine::Material::Create("band", {1.0f, 0.85f, 0.15f, 1}));
  });
}

}  // namespace content
