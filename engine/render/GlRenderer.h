#pragma once
// The OpenGL 3.3 core renderer (GLES 3.0 compatible shaders), loaded through libepoxy.
// Needs a current GL context (the Window makes one). Each frame it draws, into the game
// viewport: opaque meshes, the sky, blob shadows, transparent meshes, sprites, particles,
// lightning bolts and world texts, then the UI draw list on top.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderBatcher.h"

namespace engine {

struct UIDrawList;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int visibleRenderers = 0;
  int culledRenderers = 0;
  int renderTargets = 0;  // render textures drawn this frame
  // Where Render's own time went on the calling thread (a software rasteriser's vertex work and
  // binning run there), in ms: render textures, opaque meshes and sky, see-through meshes and
  // effects, the UI.
  float targetsMs = 0, opaqueMs = 0, effectsMs = 0, uiMs = 0;
};

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders and makes the buffers; false (with a log line) when the context
  // cannot run them.
  bool Init(bool gles = false);
  void Shutdown();
  bool ready() const { return ready_; }

  // Sorts the scene seen by Camera::main() into this frame's batches: CPU work only, no GL call,
  // so the game loop can do it while the last frame is still being rasterised. Render uses these
  // batches, or builds them itself where Prepare was not called since the last Render.
  void Prepare();
  // Draws the scene seen by Camera::main() (sky colour only without a camera) and the UI.
  // viewport: x, y, width, height in framebuffer pixels, origin bottom left.
  void Render(const UIDrawList* ui, const glm::ivec4& viewport);

  // The pixels of the last rendered viewport, RGBA, rows from the top.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
  // The same pixels written as a PNG file; false (with a log line) on failure.
  bool SavePng(const std::string& path) const;

  // The 3D scene can be drawn at a fraction of the game area's resolution and scaled up (the UI
  // always draws at full resolution). 1 (or 0, the default) draws directly; 0.5 .. 1 scale.
  // Not a win under llvmpipe: the filtered full-screen upscale costs more than the smaller
  // scene saves (measured at 720 x 1280 on 2 cores: 0.75 took ~40% longer than 1).
  float renderScale = 0.0f;
  bool softwareRasterizer() const { return software_; }

  // Work left out of a frame; each can be turned off to measure what it saves.
  struct Savings {
    bool skipHiddenSky = true;        // the sky grid's cells hidden behind large opaque surfaces are not drawn
    bool dropUnseenTriangles = true;  // back faces and triangles outside the view are not sent (RenderBatcher)
  } savings;

  const RenderStats& stats() const { return stats_; }
  const RenderBatcher& batcher() const { return batcher_; }

 private:
  struct Texture {
    unsigned id = 0;
    uint32_t version = 0;
  };
  unsigned TextureFor(uint32_t image);
  void DrawMeshes(const std::vector<MeshGpuVertex>& verts, unsigned program);
  void DrawSky();
  void DrawFx();
  // From `firstCommand`'s `firstIndex` on (an opaque cover hides what comes before).
  void DrawUi(const UIDrawList& ui, size_t firstCommand, uint32_t firstIndex);
  void SetFogUniforms(unsigned program);
  bool PrepareSceneTarget(const glm::ivec2& size);  // the scaled-down target, made or resized
  void ReleaseSceneTarget();
  // Render textures (GlRenderTargets.cpp): every enabled camera with a target texture draws
  // into it before the screen; UI images of that id then show it.
  // Two pictures a target: the camera draws into one while the UI shows the other, drawn the
  // frame before, so no draw waits for the other to finish (a software rasteriser would stall).
  struct Target {
    uint32_t image = 0;
    unsigned fbo[2] = {0, 0}, color[2] = {0, 0}, depth = 0;
    int front = 0;      // the picture the UI shows
    int drawn = 0;      // the picture drawn last
    bool fresh = true;  // nothing drawn yet: the first picture is shown the frame it is drawn
    glm::ivec2 size{0};
  };
  void RenderTargets();
  Target* PrepareTarget(uint32_t image, const glm::ivec2& size);  // made or resized; nullptr if refused
  unsigned TargetTextureFor(uint32_t image) const;                // 0: not a drawn target
  void ReleaseTargets();

  bool ready_ = false;
  bool prepared_ = false;  // the batches hold this frame already
  bool software_ = false;
  unsigned meshProgram_ = 0, checkerProgram_ = 0, patternProgram_ = 0, skyProgram_ = 0, fxProgram_ = 0;
  unsigned uiProgram_ = 0, uiColorProgram_ = 0, blitProgram_ = 0;
  unsigned meshVao_ = 0, meshVbo_ = 0, fxVao_ = 0, fxVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, skyVao_ = 0;
  unsigned skyVbo_ = 0, blitVao_ = 0;
  size_t meshVboSize_ = 0, fxVboSize_ = 0, uiVboSize_ = 0, uiIboSize_ = 0, skyVboSize_ = 0;
  std::vector<uint16_t> allSkyCells_;  // 0, 1, 2 ...: the whole sky grid
  unsigned whiteTexture_ = 0;
  std::vector<Texture> textures_;  // by image id
  glm::ivec4 viewport_{0};
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  glm::ivec2 sceneSize_{0};
  RenderBatcher batcher_;
  RenderStats stats_;
  std::vector<Target> targets_;
  RenderBatcher targetBatcher_;  // what the target cameras see, rebuilt per target
};

}  // namespace engine
