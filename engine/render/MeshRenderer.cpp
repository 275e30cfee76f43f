/*
 * Lists a mesh component for drawing from OnEnable until OnDisable or destruction. material()
 * clones the shared material on its first call and returns that clone until another is assigned.
 * The copy constructor leaves out the vertex cache, so copies start with an empty one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderList.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh(other.mesh),
      castShadows(other.castShadows),
      shadowSize(other.shadowSize),
      material_(other.material_),
      ownsMaterial_(false) {}  // a copy shares the material until it asks for its own

MeshRenderer::~MeshRenderer() {
  RenderList<MeshRenderer>::Remove(this);
}

Material* MeshRenderer::material() {
  if (!material_) return nullptr;
  if (!ownsMaterial_) {
    material_ = material_->Clone();
    ownsMaterial_ = true;
  }
  return material_.get();
}

void MeshRenderer::OnEnable() {
  RenderList<MeshRenderer>::Add(this);
}
void MeshRenderer::OnDisable() {
  RenderList<MeshRenderer>::Remove(this);
}

}  // namespace engine
