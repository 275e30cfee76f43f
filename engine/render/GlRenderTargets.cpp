// The GL renderer's render-texture pass: every enabled camera with a target texture draws the
// opaque and transparent meshes it sees into that texture, before the screen is drawn. A target
// is lit by a fixed studio light (a preview looks the same by day and by night) and has no sky,
// fog or effects. Its picture is stored upside down, rows from the top like every other image, so
// UI images show it the right way up.
#include <algorithm>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// Key light from the upper left in front of the camera, a soft sky and ground fill.
constexpr glm::vec3 kStudioToLight{-0.45f, 0.75f, -0.5f};  // camera space, toward the light
constexpr glm::vec3 kStudioLight{1.0f, 0.97f, 0.92f};
constexpr glm::vec3 kStudioAmbientSky{0.55f, 0.58f, 0.66f};
constexpr glm::vec3 kStudioAmbientGround{0.30f, 0.27f, 0.25f};

}  // namespace

GlRenderer::Target* GlRenderer::PrepareTarget(uint32_t image, const glm::ivec2& size) {
  auto it = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.image == image; });
  if (it != targets_.end() && it->size == size) return &*it;
  if (it == targets_.end()) {
    targets_.push_back(Target{});
    it = targets_.end() - 1;
  }
  Target& t = *it;
  t.image = image;
  t.fresh = true;
  if (!t.depth) glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    if (!t.fbo[i]) glGenFramebuffers(1, &t.fbo[i]);
    if (!t.color[i]) glGenTextures(1, &t.color[i]);
    glBindTexture(GL_TEXTURE_2D, t.color[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color[i], 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log::Warning("RENDER: cannot make the render texture " + std::to_string(image) + "; it stays blank");
    t.size = {0, 0};
    return nullptr;
  }
  t.size = size;
  return &t;
}

void GlRenderer::RenderTargets() {
  for (Target& t : targets_)
    if (!t.fresh) t.front = t.drawn;  // last frame's picture is finished: show it
  for (Camera* cam : RenderList<Camera>::all()) {
    if (cam->targetTexture == 0 || !cam->isActiveAndEnabled()) continue;
    const glm::ivec2 size = RenderTexture::Size(cam->targetTexture);
    if (size.x <= 0 || size.y <= 0) continue;
    Target* t = PrepareTarget(cam->targetTexture, size);
    if (!t) continue;
    // Draw into the picture the UI does not show; show the one drawn last frame (or, the first
    // time, this one).
    const int back = t->fresh ? 0 : 1 - t->front;
    targetBatcher_.dropUnseenTriangles = savings.dropUnseenTriangles;
    targetBatcher_.Build(cam);
    const FrameParams& f = targetBatcher_.frame();
    // Flipped vertically: row 0 of the texture is the top of the picture, as UI images expect.
    const glm::mat4 viewProj = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) * f.viewProj;
    const glm::quat q = cam->transform().rotation();
    const glm::vec3 toLight = glm::normalize(q * kStudioToLight);

    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo[back]);
    glViewport(0, 0, size.x, size.y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, size.x, size.y);
    const glm::vec4 clear = RenderTexture::ClearColor(cam->targetTexture);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);  // the flip turns the world's clockwise faces around
    glDisable(GL_BLEND);
    auto draw = [&](const std::vector<MeshGpuVertex>& verts, GLuint program) {
      if (verts.empty()) return;
      glUseProgram(program);
      glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
      glUniform3f(glGetUniformLocation(program, "uCamPos"), f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
      glUniform3f(glGetUniformLocation(program, "uToLight"), toLight.x, toLight.y, toLight.z);
      glUniform3f(glGetUniformLocation(program, "uLightColor"), kStudioLight.x, kStudioLight.y, kStudioLight.z);
      glUniform3f(glGetUniformLocation(program, "uAmbSky"), kStudioAmbientSky.x, kStudioAmbientSky.y,
                  kStudioAmbientSky.z);
      glUniform3f(glGetUniformLocation(program, "uAmbGround"), kStudioAmbientGround.x, kStudioAmbientGround.y,
                  kStudioAmbientGround.z);
      glUniform3f(glGetUniformLocation(program, "uFogColor"), 0.0f, 0.0f, 0.0f);
      glUniform4f(glGetUniformLocation(program, "uFog"), 0.0f, 0.0f, 1.0f, 0.0f);  // no fog
      glUniform3f(glGetUniformLocation(program, "uCamPosF"), f.cameraPosition.x, f.cameraPosition.y,
                  f.cameraPosition.z);
      glBindVertexArray(meshVao_);
      glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
      const size_t bytes = verts.size() * sizeof(MeshGpuVertex);
      if (bytes > meshVboSize_) meshVboSize_ = std::max(bytes, meshVboSize_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshVboSize_), nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
      ++stats_.drawCalls;
      stats_.triangles += static_cast<int>(verts.size() / 3);
    };
    draw(targetBatcher_.opaque(), meshProgram_);
    draw(targetBatcher_.opaqueChecker(), checkerProgram_);
    draw(targetBatcher_.opaquePatterned(), patternProgram_);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(targetBatcher_.transparent(), patternProgram_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (t->fresh) t->front = back;
    t->fresh = false;
    t->drawn = back;
    ++stats_.renderTargets;
  }
}

unsigned GlRenderer::TargetTextureFor(uint32_t image) const {
  for (const Target& t : targets_)
    if (t.image == image && t.size.x > 0) return t.color[t.front];
  return 0;
}

void GlRenderer::ReleaseTargets() {
  for (Target& t : targets_) {
    glDeleteFramebuffers(2, t.fbo);
    glDeleteTextures(2, t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }
  targets_.clear();
}

}  // namespace engine
