// Opaque UI: the scene under a pop-up's panel is not shaded.
//
// A UI triangle whose three vertices are opaque and whose image is opaque over every texel it
// can sample paints exactly its own colour over what lies under it (the UI blends premultiplied
// colour: an alpha of one keeps nothing of the pixel below). Its pixels are marked before the
// scene is drawn, with the same triangles through the same vertex shader, so the marked pixels
// are exactly the ones it paints later: at the near plane in the depth buffer, where every
// fragment of the scene (meshes, sky, effects) fails the depth test before its colour is worked
// out. The picture is the same to the pixel; a software rasteriser saves the shading of the
// covered part of the scene. The opaque triangles are then drawn without blending (the same
// pixels), which lets a software rasteriser drop everything drawn before them in the tiles they
// cover whole: the scene, and the UI under them (a dimmed screen).
#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

bool GlRenderer::OpaqueTexels(uint32_t imageId, glm::vec2 uvMin, glm::vec2 uvMax) {
  if (imageId == 0) return true;                // the white texture
  if (TargetTextureFor(imageId)) return false;  // a camera's picture: its alpha is not known here
  Image* img = ImageRegistry::Get(imageId);
  if (img) img->Pixels();
  if (!img || img->width <= 0 || img->height <= 0 ||
      img->rgba.size() < static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4)
    return true;  // drawn with the white texture
  // A repeating image sampled outside its one copy wraps around: not worth following.
  if (img->repeat && (uvMin.x < 0.0f || uvMin.y < 0.0f || uvMax.x > 1.0f || uvMax.y > 1.0f)) return false;
  if (seeThrough_.size() <= imageId) seeThrough_.resize(imageId + 1);
  SeeThroughTable& t = seeThrough_[imageId];
  const int w = img->width, h = img->height;
  if (t.counts.empty() || t.version != img->version || t.width != w || t.height != h) {
    t.counts.assign(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0u);
    const size_t stride = static_cast<size_t>(w + 1);
    for (int y = 0; y < h; ++y) {
      uint32_t row = 0;
      for (int x = 0; x < w; ++x) {
        row += img->rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] != 255;
        t.counts[static_cast<size_t>(y + 1) * stride + static_cast<size_t>(x + 1)] =
            t.counts[static_cast<size_t>(y) * stride + static_cast<size_t>(x + 1)] + row;
      }
    }
    t.version = img->version;
    t.width = w;
    t.height = h;
  }
  // Every texel a sample inside the uv bounds can read, with a texel to spare on each side for
  // the bilinear filter's neighbour and the rounding of the interpolated uv; the edge clamps.
  const auto texel = [](float u, int size) { return static_cast<int>(std::floor(u * static_cast<float>(size))); };
  const int x0 = std::clamp(texel(uvMin.x, w) - 1, 0, w - 1), x1 = std::clamp(texel(uvMax.x, w) + 1, 0, w - 1);
  const int y0 = std::clamp(texel(uvMin.y, h) - 1, 0, h - 1), y1 = std::clamp(texel(uvMax.y, h) + 1, 0, h - 1);
  const size_t stride = static_cast<size_t>(w + 1);
  const auto at = [&](int x, int y) { return t.counts[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]; };
  return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0) == 0;
}

void GlRenderer::FindUiCover(const UIDrawList& ui) {
  coverIndices_.clear();
  coverRuns_.clear();
  coverTriangle_.assign(ui.indices.size() / 3, 0);
  const uint32_t base = static_cast<uint32_t>(ui.indices.size());
  for (size_t ci = 0; ci < ui.commands.size(); ++ci) {
    const UIDrawCommand& c = ui.commands[ci];
    if (c.alphaOnlyImage) continue;  // glyph coverage: edges blend
    const uint32_t end = std::min<uint32_t>(c.firstIndex + c.indexCount, static_cast<uint32_t>(ui.indices.size()));
    const size_t runStart = coverIndices_.size();
    for (uint32_t k = c.firstIndex; k + 3 <= end; k += 3) {
      const uint32_t ia = ui.indices[k], ib = ui.indices[k + 1], ic = ui.indices[k + 2];
      if (ia >= ui.vertices.size() || ib >= ui.vertices.size() || ic >= ui.vertices.size()) continue;
      const UIVertex &a = ui.vertices[ia], &b = ui.vertices[ib], &cv = ui.vertices[ic];
      if ((a.color >> 24) != 0xFF || (b.color >> 24) != 0xFF || (cv.color >> 24) != 0xFF) continue;
      const glm::vec2 uvMin = glm::min(glm::min(a.uv, b.uv), cv.uv), uvMax = glm::max(glm::max(a.uv, b.uv), cv.uv);
      if (!OpaqueTexels(c.image, uvMin, uvMax)) continue;
      coverIndices_.insert(coverIndices_.end(), {ia, ib, ic});
      coverTriangle_[k / 3] = 1;
    }
    if (coverIndices_.size() == runStart) continue;
    coverRuns_.push_back(
        {c.clip, base + static_cast<uint32_t>(runStart), static_cast<uint32_t>(coverIndices_.size() - runStart)});
  }
  stats_.coverTriangles = static_cast<int>(coverIndices_.size() / 3);
}

void GlRenderer::MarkUiCover() {
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glUseProgram(uiColorProgram_);
  glUniform2f(glGetUniformLocation(uiColorProgram_, "uScreen"), static_cast<float>(viewport_.z),
              static_cast<float>(viewport_.w));
  const GLint depthAt = glGetUniformLocation(uiColorProgram_, "uDepth");
  glUniform1f(depthAt, -1.0f);
  glBindVertexArray(uiVao_);
  for (const CoverRun& r : coverRuns_) {
    if (r.clip.z > 0.0f)
      glScissor(viewport_.x + static_cast<int>(r.clip.x), viewport_.y + static_cast<int>(r.clip.y),
                std::max(static_cast<int>(r.clip.z), 0), std::max(static_cast<int>(r.clip.w), 0));
    else
      glScissor(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(r.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
  }
  glUniform1f(depthAt, 0.0f);
  glScissor(viewport_.x, viewport_.y, viewport_.z, viewport_.w);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace engine
