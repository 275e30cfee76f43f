// [SECTION] shader compilation
// [SECTION] set-up and shut-down
// [SECTION] frame
// [SECTION] passes: meshes, sky, effects, UI
// [SECTION] textures and read-back
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
namespace {

// Returns the time since the mark and moves the mark to now, so successive calls split a frame
// into adjoining spans. This is CPU time: GL may still be working on the commands issued in a
// span.
float MsSince(std::chrono::steady_clock::time_point& since) {
  const auto now = std::chrono::steady_clock::now();
  const float ms = std::chrono::duration<float, std::milli>(now - since).count();
  since = now;
  return ms;
}

// ---- [SECTION] shader compilation ----

GLuint Compile(GLenum type, bool gles, const char* prelude, const char* body, const char* name) {
  // GLSL wants the version line before anything else, so the header is the first of the three
  // pieces. ES fragment shaders have no default float precision, hence the precision lines.
  const std::string header =
      gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  const char* parts[3] = {header.c_str(), prelude ? prelude : "", body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("RENDER: shader ") + name + " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds one program, or returns 0 after logging why. Both stages are compiled before either
// result is checked, so errors in both reach the log in one run. The prelude goes into the vertex
// stage alone.
GLuint Link(bool gles, const char* vsPrelude, const char* vs, const char* fs, const char* name) {
  GLuint v = Compile(GL_VERTEX_SHADER, gles, vsPrelude, vs, name);
  GLuint f = Compile(GL_FRAGMENT_SHADER, gles, nullptr, fs, name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The program keeps attached shaders alive; deleting them here means they go away together with
  // the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("RENDER: shader ") + name + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Gives -1 for a uniform the program lacks or the linker dropped, and GL ignores writes to -1.
// That lets the shared setters serve programs that use different uniforms.
GLint U(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}
// glUniform calls write to the program in use, so p must already be current; it serves here just
// to look up the name.
void SetVec3(GLuint p, const char* n, const glm::vec3& v) {
  glUniform3f(U(p, n), v.x, v.y, v.z);
}
void SetVec4(GLuint p, const char* n, const glm::vec4& v) {
  glUniform4f(U(p, n), v.x, v.y, v.z, v.w);
}

// Grows a buffer when needed (doubling), then streams the data in; the old contents are
// orphaned so the driver need not wait for the previous frame's draws.
void Stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) {
    // A capacity of 1000 grows to 2000 for 1200 bytes, but straight to 5000 for 5000 bytes.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// While a buffer is bound, GL reads the pointer arguments of attribute and index calls as byte
// offsets into it.
void* Offset(size_t bytes) {
  return reinterpret_cast<void*>(bytes);
}

}  // namespace

// ---- [SECTION] set-up and shut-down ----

GlRenderer::~GlRenderer() {
  Shutdown();
}

// Needs a current GL context. Anything from an earlier Init is released first, and a failure
// leaves nothing behind, so the renderer is either complete or empty.
bool GlRenderer::Init(bool gles) {
  Shutdown();
  meshProgram_ = Link(gles, shaders::kFogFunction, shaders::kMeshVertex, shaders::kMeshFragment, "mesh");
  checkerProgram_ = Link(gles, shaders::kFogFunction, shaders::kMeshVertex, shaders::kCheckerFragment, "checker");
  patternProgram_ = Link(gles, shaders::kFogFunction, shaders::kMeshVertex, shaders::kPatternFragment, "pattern");
  skyProgram_ = Link(gles, nullptr, shaders::kSkyVertex, shaders::kSkyFragment, "sky");
  fxProgram_ = Link(gles, shaders::kFogFunction, shaders::kFxVertex, shaders::kFxFragment, "effects");
  uiProgram_ = Link(gles, nullptr, shaders::kUiVertex, shaders::kUiFragment, "ui");
  uiColorProgram_ = Link(gles, nullptr, shaders::kUiVertex, shaders::kUiColorFragment, "ui colour");
  blitProgram_ = Link(gles, nullptr, shaders::kBlitVertex, shaders::kBlitFragment, "blit");
  // One failed program fails the whole set-up; Shutdown then deletes those that did link.
  if (!meshProgram_ || !checkerProgram_ || !patternProgram_ || !skyProgram_ || !fxProgram_ || !uiProgram_ ||
      !uiColorProgram_ || !blitProgram_) {
    Shutdown();
    return false;
  }

  glGenVertexArrays(1, &meshVao_);
  glGenBuffers(1, &meshVbo_);
  // The vertex array records the buffer bound at each glVertexAttribPointer call. Stream later
  // reallocates storage under the same buffer name, so this layout stays valid and is described
  // once. The locations must match the inputs of the vertex shader that the mesh, checker and
  // pattern programs share.
  glBindVertexArray(meshVao_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  const GLsizei ms = sizeof(MeshGpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ms, Offset(offsetof(MeshGpuVertex, position)));
  glEnableVertexAttribArray(1);
  // Normalised signed bytes: 127 reaches the shader as 1.0.
  glVertexAttribPointer(1, 4, GL_BYTE, GL_TRUE, ms, Offset(offsetof(MeshGpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, ms, Offset(offsetof(MeshGpuVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, ms, Offset(offsetof(MeshGpuVertex, params)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, ms, Offset(offsetof(MeshGpuVertex, uv)));

  glGenVertexArrays(1, &fxVao_);
  glGenBuffers(1, &fxVbo_);
  glBindVertexArray(fxVao_);
  glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
  const GLsizei fs = sizeof(FxGpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, fs, Offset(offsetof(FxGpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, fs, Offset(offsetof(FxGpuVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, fs, Offset(offsetof(FxGpuVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, fs, Offset(offsetof(FxGpuVertex, kind)));

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // The index buffer binding is part of the vertex array's state, so it is bound while uiVao_ is
  // current.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  const GLsizei us = sizeof(UIVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, Offset(offsetof(UIVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, Offset(offsetof(UIVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, Offset(offsetof(UIVertex, color)));

  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glEnableVertexAttribArray(0);
  // Not normalised: cell 300 reaches the shader as 300.0.
  glVertexAttribPointer(0, 1, GL_UNSIGNED_SHORT, GL_FALSE, sizeof(uint16_t), Offset(0));
  glVertexAttribDivisor(0, 1);  // a cell an instance
  // Has no attributes, but a core profile refuses to draw without a vertex array bound.
  glGenVertexArrays(1, &blitVao_);
  glBindVertexArray(0);
  // The full list of cells, 0 upwards, which DrawSky uses when hidden cells are not skipped.
  // Indices are 16 bits wide, so columns times rows must not exceed 65536.
  allSkyCells_.resize(static_cast<size_t>(shaders::kSkyColumns * shaders::kSkyRows));
  for (size_t i = 0; i < allSkyCells_.size(); ++i) allSkyCells_[i] = static_cast<uint16_t>(i);

  const uint8_t white[4] = {255, 255, 255, 255};
  // TextureFor returns this texture when an image has no usable pixels, and DrawUi compares
  // against its name to pick the plain colour program.
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps; without this setting the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, from which a std::string must not be built.
  const std::string rendererName = name ? name : "";
  software_ = rendererName.find("llvmpipe") != std::string::npos ||
              rendererName.find("softpipe") != std::string::npos || rendererName.find("SWR") != std::string::npos;
  ready_ = true;
  return true;
}

// Releases every GL object and sets the names to 0, so a second call returns at once. Init and the
// destructor both rely on being able to call it in any state.
void GlRenderer::Shutdown() {
  if (!meshProgram_ && !checkerProgram_ && !patternProgram_ && !skyProgram_ && !fxProgram_ && !uiProgram_ &&
      !uiColorProgram_ && !meshVao_)
    return;
  // GL must not be called without a current context, so this branch resets the bookkeeping and
  // deletes nothing. For the same reason it clears targets_ directly instead of calling
  // ReleaseTargets.
  if (!SDL_GL_GetCurrentContext()) {
    // The window (and its context, with every object in it) is already gone: just forget them.
    meshProgram_ = checkerProgram_ = patternProgram_ = skyProgram_ = fxProgram_ = 0;
    uiProgram_ = uiColorProgram_ = blitProgram_ = 0;
    meshVao_ = fxVao_ = uiVao_ = skyVao_ = blitVao_ = meshVbo_ = fxVbo_ = uiVbo_ = uiIbo_ = skyVbo_ = 0;
    meshVboSize_ = fxVboSize_ = uiVboSize_ = uiIboSize_ = skyVboSize_ = 0;
    textures_.clear();
    whiteTexture_ = sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    sceneSize_ = {0, 0};
    targets_.clear();
    ready_ = prepared_ = false;
    return;
  }
  for (GLuint* p : {&meshProgram_, &checkerProgram_, &patternProgram_, &skyProgram_, &fxProgram_, &uiProgram_,
                    &uiColorProgram_, &blitProgram_})
    if (*p) {
      glDeleteProgram(*p);
      *p = 0;
    }
  for (GLuint* v : {&meshVao_, &fxVao_, &uiVao_, &skyVao_, &blitVao_})
    if (*v) {
      glDeleteVertexArrays(1, v);
      *v = 0;
    }
  for (GLuint* b : {&meshVbo_, &fxVbo_, &uiVbo_, &uiIbo_, &skyVbo_})
    if (*b) {
      glDeleteBuffers(1, b);
      *b = 0;
    }
  meshVboSize_ = fxVboSize_ = uiVboSize_ = uiIboSize_ = skyVboSize_ = 0;
  for (auto& t : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
  textures_.clear();
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  whiteTexture_ = 0;
  ReleaseSceneTarget();
  ReleaseTargets();
  ready_ = prepared_ = false;
}

// ---- [SECTION] frame ----

void GlRenderer::Prepare() {
  // An optional early step: it gathers the main camera's batches now, and the next Render uses
  // them instead of building its own. What moves in between is drawn by that Render where it was
  // at this point.
  if (!ready_) return;
  batcher_.dropUnseenTriangles = savings.dropUnseenTriangles;
  batcher_.Build(Camera::main());
  prepared_ = true;
}

// Draws one frame: render textures first, then the scene (straight into the window or through a
// smaller target), then the UI. The viewport is kept for DrawUi and for ReadPixels afterwards.
void GlRenderer::Render(const UIDrawList* ui, const glm::ivec4& viewport) {
  stats_ = RenderStats{};
  viewport_ = viewport;
  if (!ready_) return;
  if (!prepared_) {
    batcher_.dropUnseenTriangles = savings.dropUnseenTriangles;
    batcher_.Build(Camera::main());
  }
  // Prepared batches serve one frame; without another Prepare the next Render builds afresh.
  prepared_ = false;
  stats_.visibleRenderers = batcher_.visibleRenderers();
  stats_.culledRenderers = batcher_.culledRenderers();
  // The clock starts after the batches are built, so their cost is in none of the timings below.
  auto mark = std::chrono::steady_clock::now();
  RenderTargets();  // before the screen: the UI may show them this frame
  stats_.targetsMs = MsSince(mark);

  // A loading screen's backdrop hides the scene (and the UI under it): nothing of it is drawn.
  const std::optional<UIOpaqueCover> cover =
      ui ? ui->LastOpaqueCover(glm::vec2(static_cast<float>(viewport.z), static_cast<float>(viewport.w)))
         : std::nullopt;
  // The UI starts at the covering shape itself, skipping the commands and indices before it. The
  // scene target is left as it is for when the cover goes away.
  if (cover) {
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DrawUi(*ui, cover->command, cover->firstIndex);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return;
  }

  // Zero or less means full resolution; other values are held to 0.5..1, so 0.3 becomes 0.5 and 2
  // becomes 1.
  const float scale = renderScale <= 0.0f ? 1.0f : std::clamp(renderScale, 0.5f, 1.0f);
  // Rounds to the nearest pixel: a 720x1280 area at 0.75 gives 540x960. The lower limit of 1 keeps
  // a tiny or empty viewport from asking for a texture of size 0.
  const glm::ivec2 sceneSize(std::max(1, static_cast<int>(static_cast<float>(viewport.z) * scale + 0.5f)),
                             std::max(1, static_cast<int>(static_cast<float>(viewport.w) * scale + 0.5f)));
  // Stays false at full scale and also when the target cannot be made; the scene then goes
  // straight into the window and the target's memory is given back.
  const bool scaled = scale < 0.999f && PrepareSceneTarget(sceneSize);
  if (!scaled) ReleaseSceneTarget();
  // The target holds just the game area, so the letterbox offset applies only when drawing into
  // the window.
  const glm::ivec4 sceneViewport = scaled ? glm::ivec4(0, 0, sceneSize.x, sceneSize.y) : viewport;
  if (scaled) glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(sceneViewport.x, sceneViewport.y, sceneViewport.z, sceneViewport.w);
  // glClear ignores the viewport but obeys the scissor; without it the clear would spill beyond
  // the game area.
  glEnable(GL_SCISSOR_TEST);
  glScissor(sceneViewport.x, sceneViewport.y, sceneViewport.z, sceneViewport.w);
  // With a camera the sky covers every pixel the scene leaves, so only depth needs clearing.
  const bool hasCamera = batcher_.frame().hasCamera;
  const glm::vec4 clear = RenderSettings::HorizonColor();
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  // glClear leaves depth untouched while depth writes are off, so they are turned on first.
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(hasCamera ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
  if (hasCamera) {
    // Opaque first, near to far, so the sky and the effects only shade what stays visible.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed world: faces wind clockwise seen from outside
    glDisable(GL_BLEND);
    DrawMeshes(batcher_.opaque(), meshProgram_);
    DrawMeshes(batcher_.opaqueChecker(), checkerProgram_);
    DrawMeshes(batcher_.opaquePatterned(), patternProgram_);
    // Comes before the transparent meshes, because they blend over whatever colour is already
    // there.
    DrawSky();
    stats_.opaqueMs = MsSince(mark);
    glEnable(GL_BLEND);
    // Transparent meshes and effects are still hidden by nearer opaque surfaces, but they write no
    // depth and so do not cut holes in one another.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawMeshes(batcher_.transparent(), patternProgram_);
    // Effect triangles are drawn from both sides.
    glDisable(GL_CULL_FACE);
    DrawFx();
    glDepthMask(GL_TRUE);
    stats_.effectsMs = MsSince(mark);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  if (scaled) {
    // A textured triangle rather than a framebuffer blit: it runs on the rasteriser's threads.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Back to the window's game area: the scene is stretched over it, and the UI that follows is
    // drawn at full resolution.
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    glUseProgram(blitProgram_);
    glUniform1i(U(blitProgram_, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glBindVertexArray(blitVao_);
    // Three vertices without any attribute data; the vertex shader has to place them by itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  }
  if (ui) DrawUi(*ui, 0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  // Includes the scaled scene's copy to the window, which comes after the effects mark.
  stats_.uiMs = MsSince(mark);
}

// Makes sceneFbo_ ready at the given size. An unchanged size returns at once, so the cost of
// rebuilding falls on frames where the window or the scale changed.
bool GlRenderer::PrepareSceneTarget(const glm::ivec2& size) {
  if (sceneFbo_ && sceneSize_ == size) return true;
  ReleaseSceneTarget();
  glGenFramebuffers(1, &sceneFbo_);
  glGenTextures(1, &sceneColor_);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear filtering smooths the enlargement in the final copy; clamping keeps opposite edges from
  // bleeding into each other.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  // Depth is tested but not read by a shader, so a renderbuffer is enough.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log::Warning("RENDER: cannot make the scaled scene target; drawing at full resolution");
    ReleaseSceneTarget();
    // Render reads this next frame and takes the full-resolution path, so a failing set-up is not
    // tried and logged again each frame.
    renderScale = 1.0f;
    software_ = false;
    return false;
  }
  sceneSize_ = size;
  return true;
}

// Render calls this on each unscaled frame, so it must cost nothing when there is no target: the
// names are checked first and zeroed afterwards.
void GlRenderer::ReleaseSceneTarget() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  sceneSize_ = {0, 0};
}

// ---- [SECTION] passes: meshes, sky, effects, UI ----

void GlRenderer::SetFogUniforms(GLuint p) {
  // Program p must be in use. Shared by the mesh and effect passes, so that both fade into the
  // same fog.
  const FrameParams& f = batcher_.frame();
  SetVec3(p, "uFogColor", glm::vec3(f.fogColor));
  SetVec4(p, "uFog", f.fog);
  SetVec3(p, "uCamPosF", f.cameraPosition);
}

// Draws a list of unindexed triangles, three vertices each, in one call. Uniforms belong to a
// program, so they are set again for each one. The passes share one buffer; Stream gives it new
// storage each time, so an earlier draw keeps the data it was issued with.
void GlRenderer::DrawMeshes(const std::vector<MeshGpuVertex>& verts, GLuint program) {
  if (verts.empty()) return;
  const FrameParams& f = batcher_.frame();
  glUseProgram(program);
  glUniformMatrix4fv(U(program, "uViewProj"), 1, GL_FALSE, &f.viewProj[0][0]);
  SetVec3(program, "uCamPos", f.cameraPosition);
  SetVec3(program, "uToLight", f.toLight);
  SetVec3(program, "uLightColor", f.lightColor);
  SetVec3(program, "uAmbSky", f.ambientSky);
  SetVec3(program, "uAmbGround", f.ambientGround);
  SetFogUniforms(program);
  glBindVertexArray(meshVao_);
  Stream(GL_ARRAY_BUFFER, meshVbo_, meshVboSize_, verts.data(), verts.size() * sizeof(MeshGpuVertex));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(verts.size() / 3);
}

void GlRenderer::DrawSky() {
  const FrameParams& f = batcher_.frame();
  // Depth was cleared to 1.0. Sky drawn at exactly that depth passes with GL_LEQUAL where nothing
  // was drawn, while GL_LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  // Scaled by the tangents of the half angles, so forward plus or minus right and up points at the
  // corners of the view.
  SetVec3(skyProgram_, "uCamRight", f.cameraRight * f.tanHalfFovX);
  SetVec3(skyProgram_, "uCamUp", f.cameraUp * f.tanHalfFovY);
  SetVec3(skyProgram_, "uCamForward", f.cameraForward);
  SetVec3(skyProgram_, "uTop", glm::vec3(f.skyTop));
  SetVec3(skyProgram_, "uHorizon", glm::vec3(f.skyHorizon));
  SetVec3(skyProgram_, "uBottom", glm::vec3(f.skyBottom));
  SetVec4(skyProgram_, "uSun", f.sunColor);
  SetVec3(skyProgram_, "uToSun", f.toLight);
  SetVec3(skyProgram_, "uFogColorSky", glm::vec3(f.fogColor));
  // The sky takes six tenths of the fog value: 0.5 becomes 0.3.
  glUniform1f(U(skyProgram_, "uFogAmount"), f.fog.w * 0.6f);
  glUniform2f(U(skyProgram_, "uGrid"), static_cast<float>(shaders::kSkyColumns), static_cast<float>(shaders::kSkyRows));
  // Only the cells no large opaque surface hides (usually the upper half of the screen).
  const std::vector<uint16_t>& cells = savings.skipHiddenSky ? batcher_.sky().openCells() : allSkyCells_;
  if (!cells.empty()) {
    glBindVertexArray(skyVao_);
    Stream(GL_ARRAY_BUFFER, skyVbo_, skyVboSize_, cells.data(), cells.size() * sizeof(uint16_t));
    // Six vertices make the two triangles of a cell, and the attribute divisor hands each instance
    // its own cell index.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(cells.size()));
    ++stats_.drawCalls;
  }
  // Restores what the transparent meshes expect. Depth writes stay off, as that pass wants them
  // off too.
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
}

// Uploads all effect vertices once, then draws them a batch at a time, in batch order, each batch
// being a range of vertices that share an image.
void GlRenderer::DrawFx() {
  const auto& verts = batcher_.fx();
  if (verts.empty()) return;
  const FrameParams& f = batcher_.frame();
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied: alpha 0 adds light
  glUseProgram(fxProgram_);
  glUniformMatrix4fv(U(fxProgram_, "uViewProj"), 1, GL_FALSE, &f.viewProj[0][0]);
  glUniform1i(U(fxProgram_, "uTex"), 0);
  SetFogUniforms(fxProgram_);
  glBindVertexArray(fxVao_);
  Stream(GL_ARRAY_BUFFER, fxVbo_, fxVboSize_, verts.data(), verts.size() * sizeof(FxGpuVertex));
  // Selected before the loop because TextureFor may itself bind a texture to upload it, and uTex
  // reads unit 0.
  glActiveTexture(GL_TEXTURE0);
  for (const FxBatch& b : batcher_.fxBatches()) {
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.image));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(b.vertexCount / 3);
  }
}

// Draws the UI commands in list order, later ones over earlier ones. firstCommand and firstIndex
// let Render start in the middle, at an opaque cover; 0 and 0 draw everything.
void GlRenderer::DrawUi(const UIDrawList& ui, size_t firstCommand, uint32_t firstIndex) {
  if (ui.commands.empty() || ui.vertices.empty() || ui.indices.empty()) return;
  glEnable(GL_BLEND);
  // The UI shaders write premultiplied colour: the same picture as (source alpha, one minus
  // source alpha) blending, and a faster blend for a software rasteriser.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const glm::vec2 screen(static_cast<float>(viewport_.z), static_cast<float>(viewport_.w));
  // Each program keeps its own uniforms, so both get the screen size here and the loop can switch
  // between them freely. uiProgram_ goes last, so it is the one in use, as the variable program
  // records.
  glUseProgram(uiColorProgram_);
  glUniform2f(U(uiColorProgram_, "uScreen"), screen.x, screen.y);
  glUseProgram(uiProgram_);
  glUniform2f(U(uiProgram_, "uScreen"), screen.x, screen.y);
  glUniform1i(U(uiProgram_, "uTex"), 0);
  const GLint alphaOnly = U(uiProgram_, "uAlphaOnly");
  GLuint program = uiProgram_;
  // Matches neither 0 nor 1, so the first command with an image sets the uniform.
  int alphaOnlySet = -1;
  glBindVertexArray(uiVao_);
  Stream(GL_ARRAY_BUFFER, uiVbo_, uiVboSize_, ui.vertices.data(), ui.vertices.size() * sizeof(UIVertex));
  Stream(GL_ELEMENT_ARRAY_BUFFER, uiIbo_, uiIboSize_, ui.indices.data(), ui.indices.size() * sizeof(uint32_t));
  glActiveTexture(GL_TEXTURE0);
  for (size_t ci = firstCommand; ci < ui.commands.size(); ++ci) {
    const UIDrawCommand& c = ui.commands[ci];
    uint32_t first = c.firstIndex, count = c.indexCount;
    // Trims the part of the first command that lies under the cover: indices 60 to 89 with
    // firstIndex 72 become 18 indices from 72. The min keeps the unsigned count from wrapping when
    // the whole command lies before firstIndex.
    if (ci == firstCommand && firstIndex > first) {
      count -= std::min(count, firstIndex - first);
      first = firstIndex;
    }
    if (count == 0) continue;
    // A clip width of 0 means no clipping. Clip rectangles are relative to the game area, so the
    // viewport's corner is added.
    if (c.clip.z > 0.0f) {
      glScissor(viewport_.x + static_cast<int>(c.clip.x), viewport_.y + static_cast<int>(c.clip.y),
                std::max(static_cast<int>(c.clip.z), 0), std::max(static_cast<int>(c.clip.w), 0));
    } else {
      glScissor(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
    }
    const GLuint texture = TextureFor(c.image);
    // Plain colour where there is no image to fetch from.
    const GLuint wanted = texture == whiteTexture_ ? uiColorProgram_ : uiProgram_;
    // Consecutive commands of the same kind share a program, which saves the switch.
    if (wanted != program) {
      glUseProgram(wanted);
      program = wanted;
    }
    if (program == uiProgram_) {
      glBindTexture(GL_TEXTURE_2D, texture);
      // The value stays in uiProgram_ while the other program is in use, so it needs sending again
      // only when it changes.
      if (alphaOnlySet != (c.alphaOnlyImage ? 1 : 0)) {
        alphaOnlySet = c.alphaOnlyImage ? 1 : 0;
        glUniform1i(alphaOnly, alphaOnlySet);
      }
    }
    // The offset is in bytes: index 72 lies at byte 288.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, Offset(first * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(count / 3);
  }
  // Otherwise the last command's clip would remain as the scissor box.
  glScissor(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
}

// ---- [SECTION] textures and read-back ----

GLuint GlRenderer::TextureFor(uint32_t imageId) {
  // Render textures come first: for such an id the camera's picture is wanted, not the registry's
  // pixels.
  if (const GLuint target = TargetTextureFor(imageId)) return target;
  Image* img = ImageRegistry::Get(imageId);
  // Called before the size and the bytes are checked, in case it is what fills them in.
  if (img) img->Pixels();
  // Fewer bytes than the size promises would make the upload read past the end of the vector; a
  // 64x64 image needs 16384.
  if (!img || img->width <= 0 || img->height <= 0 ||
      img->rgba.size() < static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4)
    return whiteTexture_;
  // The cache is indexed by image id, so id 5 needs six entries. It grows to the highest id used,
  // leaving empty entries between.
  if (textures_.size() <= imageId) textures_.resize(imageId + 1);
  Texture& t = textures_[imageId];
  // An unchanged version means the copy on the GPU is current. Otherwise the new pixels go into
  // the same texture name, so whoever changes an image must also change its version.
  if (t.id && t.version == img->version) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
  // Neither filter uses mipmaps, as only level 0 is uploaded.
  const GLint filter = img->filterLinear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = img->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.version = img->version;
  return t.id;
}

// Copies the game area, without the letterbox bars, from the framebuffer that is bound, which
// after Render is the window's. It must run before the buffers are swapped. On failure the outputs
// are left alone. Rows are swapped in pairs from the outside in: with height 5, rows 0 and 4, then
// 1 and 3, while row 2 stays.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!ready_ || viewport_.z <= 0 || viewport_.w <= 0) return false;
  width = viewport_.z;
  height = viewport_.w;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(viewport_.x, viewport_.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run from the bottom; images here run from the top.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y + 1)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
  return true;
}

bool GlRenderer::SavePng(const std::string& path) const {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    Log::Error("RENDER: no frame to save as " + path);
    return false;
  }
  // Blending can leave lower alpha in the back buffer, which would make the PNG partly
  // see-through.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the frame is opaque
  // The last argument is the length of a row in bytes; a result of 0 means the file was not
  // written.
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Log::Error("RENDER: cannot write the screenshot " + path);
    return false;
  }
  Log::Info("RENDER: screenshot saved to " + path);
  return true;
}

}  // namespace engine
