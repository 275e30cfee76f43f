#pragma once
// Draws a mesh with a material at its object's transform.
//
// sharedMaterial() is the material as assigned (shared with every renderer that got it);
// material() gives this renderer a private copy on first use, so a tween of one enemy's
// "ice_level" or texture offset leaves the others alone. SetMaterial replaces both.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)

 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, MaterialPtr material) : mesh(std::move(mesh)), material_(std::move(material)) {}
  MeshRenderer(const MeshRenderer& other);
  ~MeshRenderer() override;

  MeshPtr mesh;
  bool castShadows = false;  // a soft blob shadow on the ground below the mesh's centre
  float shadowSize = 0.0f;   // blob diameter in metres; 0: from the mesh's footprint

  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr m) {
    material_ = std::move(m);
    ownsMaterial_ = false;
  }
  void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
  Material* material();  // the private copy (made now if needed); nullptr without a material

  // The renderer's cached world-space copy of the mesh (see GlRenderer).
  struct Cache {
    std::vector<uint8_t> bytes;
    glm::mat4 matrix{0.0f};
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    uint64_t materialStamp = 0;
  };
  Cache& renderCache() { return cache_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  MaterialPtr material_;
  bool ownsMaterial_ = false;
  Cache cache_;
};

// Our characters are rigid primitives driven by procedural poses, so a skinned renderer is
// a mesh renderer.
using SkinnedMeshRenderer = MeshRenderer;

}  // namespace engine
