#pragma once
// Turns the live render components into a few vertex streams for one frame, on the CPU and
// without any GPU calls (so it is testable and measurable headless):
//   opaque meshes      world-space triangles with their material baked into each vertex,
//                      in three streams, plain, checkered (the ground) and other patterns
//                      (three draw calls at most whatever the number of materials)
//   transparent meshes the same, sorted far to near
//   effects            premultiplied-alpha quads: blob shadows, sprites, particles, bolts,
//                      trails, world texts, split into batches only where the image changes
//   sky cells          the cells of the sky grid that no large opaque surface hides
// All buffers are reused from frame to frame; a steady scene allocates nothing.
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/SkyCoverage.h"

namespace engine {

class Camera;
class MeshRenderer;

struct MeshGpuVertex {
  glm::vec3 position;
  int8_t normal[4];   // xyz unit normal * 127, w the pattern kind
  uint8_t color[4];   // vertex colour * material colour, RGBA
  uint8_t params[4];  // emission, ice level, pattern strength, glossiness (0..255)
  glm::vec2 uv;       // pattern coordinates, scale and offset applied
};
static_assert(sizeof(MeshGpuVertex) == 32, "packed for the vertex layout");

enum class FxKind : uint8_t { Image = 0, Disc = 1, Shadow = 2, Bolt = 3, Glyph = 4, Ribbon = 5 };

struct FxGpuVertex {
  glm::vec3 position;
  glm::vec2 uv;
  uint32_t color;  // premultiplied RGBA8; alpha 0 with colour adds light
  uint8_t kind;
  uint8_t pad[3];
};
static_assert(sizeof(FxGpuVertex) == 28, "packed for the vertex layout");

struct FxBatch {
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  uint32_t image = 0;  // ImageRegistry id, 0 none
};

struct FrameParams {
  bool hasCamera = false;
  glm::mat4 viewProj{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
  float tanHalfFovX = 0.5f, tanHalfFovY = 0.5f;
  glm::vec3 toLight{0.3f, 0.8f, -0.5f};  // unit vector toward the sun
  glm::vec3 lightColor{1.0f};
  glm::vec3 ambientSky{0.5f}, ambientGround{0.3f};
  glm::vec4 skyTop{0}, skyHorizon{0}, skyBottom{0}, sunColor{0};
  glm::vec4 fogColor{0};
  glm::vec4 fog{0};  // mode (0 linear, 1 exp), start, end or density, enabled
};

class RenderBatcher {
 public:
  RenderBatcher();
  // Makes the room r's cached world-space copy of its mesh takes at its first draw (a copy made
  // for later, as a spare arrow, then draws without a trip to the heap).
  static void MakeRoom(MeshRenderer& r);
  void Build(const Camera* camera);
  // Leaves out of the mesh lists the triangles the GPU would throw away unshaded: those facing
  // away from the camera (every mesh pass culls back faces) and those wholly outside one side of
  // the view. The picture stays the same; a software rasteriser is spared their vertex work.
  bool dropUnseenTriangles = false;

  const FrameParams& frame() const { return frame_; }
  const std::vector<MeshGpuVertex>& opaque() const { return opaque_; }                    // plain surfaces
  const std::vector<MeshGpuVertex>& opaqueChecker() const { return opaqueChecker_; }      // checker pattern only
  const std::vector<MeshGpuVertex>& opaquePatterned() const { return opaquePatterned_; }  // the other patterns
  const std::vector<MeshGpuVertex>& transparent() const { return transparent_; }
  const std::vector<FxGpuVertex>& fx() const { return fx_; }
  const std::vector<FxBatch>& fxBatches() const { return fxBatches_; }
  const SkyCoverage& sky() const { return sky_; }
  int visibleRenderers() const { return visible_; }
  int culledRenderers() const { return culled_; }

 private:
  void SetupFrame(const Camera& camera);
  bool Visible(const glm::mat4& world, const MeshRenderer& r) const;
  void AppendMesh(MeshRenderer& r, const glm::mat4& world, std::vector<MeshGpuVertex>& out);
  // The triangles of `count` baked vertices that can show (see dropUnseenTriangles).
  void AppendSeen(const MeshGpuVertex* first, size_t count, const glm::mat4& world, const MeshRenderer& r,
                  std::vector<MeshGpuVertex>& out) const;
  // Whether a mesh can be large enough on screen to hide a whole sky cell.
  bool MayHideSky(const glm::mat4& world, const MeshRenderer& r) const;
  void AddShadow(MeshRenderer& r, const glm::mat4& world);
  void AddSprites();
  void AddParticles();
  void AddTrails();
  void AddBolts();
  void AddTexts();
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, uint32_t color, FxKind kind,
            uint32_t image = 0, glm::vec2 uvTopLeft = {0, 0}, glm::vec2 uvBottomRight = {1, 1});
  // The same with one colour along a-b and another along c-d.
  void Quad2(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, uint32_t color,
             uint32_t topColor, FxKind kind, uint32_t image, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight);

  FrameParams frame_;
  glm::vec4 planes_[6];
  std::vector<MeshGpuVertex> opaque_, opaqueChecker_, opaquePatterned_, transparent_;
  std::vector<FxGpuVertex> fx_;
  std::vector<FxBatch> fxBatches_;
  SkyCoverage sky_;
  struct OpaqueItem {
    float distance;
    MeshRenderer* renderer;
    glm::mat4 world;
  };
  std::vector<OpaqueItem> opaqueOrder_;
  std::vector<std::pair<float, MeshRenderer*>> transparentOrder_;
  std::vector<std::pair<float, const void*>> order_;
  std::vector<std::pair<MeshRenderer*, glm::mat4>> shadowCasters_;
  int visible_ = 0, culled_ = 0;
};

}  // namespace engine
