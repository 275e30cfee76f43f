#include "engine/render/SkyCoverage.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// How far (in normalised device units, 2 across the screen) a surface must reach past a cell's
// edge to count as covering it: a few pixels at phone resolutions, far more than the
// rasteriser's sub-pixel snapping or the difference between this and the GPU's arithmetic.
constexpr float kMargin = 0.01f;
constexpr int kMaxClipped = 8;

glm::vec3 Position(const float* first, size_t stride, size_t i) {
  const float* p = reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(first) + i * stride);
  return {p[0], p[1], p[2]};
}

// Keeps the part of a polygon where the plane function (a clip-space row) is >= 0.
int ClipAgainst(const glm::vec4* in, int count, const glm::vec4& plane, glm::vec4* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const glm::vec4& a = in[i];
    const glm::vec4& b = in[(i + 1) % count];
    const float da = glm::dot(plane, a), db = glm::dot(plane, b);
    if (da >= 0.0f) out[n++] = a;
    if ((da >= 0.0f) != (db >= 0.0f)) out[n++] = a + (b - a) * (da / (da - db));
  }
  return n;
}

float Cross(const glm::vec2& a, const glm::vec2& b) {
  return a.x * b.y - a.y * b.x;
}

}  // namespace

SkyCoverage::SkyCoverage(int columns, int rows)
    : columns_(columns), rows_(rows), hidden_(static_cast<size_t>(columns * rows), 0) {
  open_.reserve(hidden_.size());
}

void SkyCoverage::Begin(const glm::mat4& viewProj) {
  viewProj_ = viewProj;
  std::fill(hidden_.begin(), hidden_.end(), uint8_t{0});
  hiddenCount_ = 0;
  open_.clear();
}

void SkyCoverage::AddTriangles(const float* firstPosition, size_t vertexCount, size_t stride) {
  glm::vec4 clip[4];
  for (size_t t = 0; t + 2 < vertexCount && hiddenCount_ < columns_ * rows_;) {
    // Two triangles in a row sharing an edge (a plane's cell, a box's side) are tried as one
    // quad: together they also cover the cells along their diagonal, when convex on screen.
    if (t + 5 < vertexCount) {
      glm::vec3 a[3], b[3];
      for (size_t i = 0; i < 3; ++i) {
        a[i] = Position(firstPosition, stride, t + i);
        b[i] = Position(firstPosition, stride, t + 3 + i);
      }
      auto in = [](const glm::vec3& p, const glm::vec3* tri) { return p == tri[0] || p == tri[1] || p == tri[2]; };
      int onlyA = -1, onlyB = -1, countA = 0, countB = 0;
      for (int i = 0; i < 3; ++i) {
        if (!in(a[i], b)) onlyA = i, ++countA;
        if (!in(b[i], a)) onlyB = i, ++countB;
      }
      if (countA == 1 && countB == 1) {
        // a's own corner, then round a's edges with b's own corner between the shared two.
        const glm::vec3 quad[4] = {a[onlyA], a[(onlyA + 1) % 3], b[onlyB], a[(onlyA + 2) % 3]};
        for (int i = 0; i < 4; ++i) clip[i] = viewProj_ * glm::vec4(quad[i], 1.0f);
        if (AddPolygon(clip, 4)) {
          t += 6;
          continue;
        }
      }
    }
    for (size_t i = 0; i < 3; ++i) clip[i] = viewProj_ * glm::vec4(Position(firstPosition, stride, t + i), 1.0f);
    AddPolygon(clip, 3);
    t += 3;
  }
}

bool SkyCoverage::AddPolygon(const glm::vec4* clip, int count) {
  glm::vec4 nearClipped[kMaxClipped], clipped[kMaxClipped];
  const int afterNear = ClipAgainst(clip, count, glm::vec4(0, 0, 1, 1), nearClipped);  // z >= -w
  const int n = ClipAgainst(nearClipped, afterNear, glm::vec4(0, 0, -1, 1), clipped);  // z <= w
  if (n < 3) return true;
  glm::vec2 p[kMaxClipped];
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < n; ++i) {
    if (clipped[i].w <= 1e-6f) return true;
    p[i] = glm::vec2(clipped[i]) / clipped[i].w;
    lo = glm::min(lo, p[i]);
    hi = glm::max(hi, p[i]);
  }
  // The edges, without the empty ones clipping can leave; front faces wind clockwise on screen
  // (each turn to the right), back faces are culled and hide nothing.
  glm::vec2 from[kMaxClipped], edge[kMaxClipped];
  int edges = 0;
  float area = 0.0f;
  for (int i = 0; i < n; ++i) {
    const glm::vec2 e = p[(i + 1) % n] - p[i];
    area += Cross(p[i], p[(i + 1) % n]);
    if (glm::dot(e, e) < 1e-12f) continue;
    from[edges] = p[i];
    edge[edges++] = e;
  }
  if (edges < 3 || area >= 0.0f) return true;
  for (int i = 0; i < edges; ++i)
    if (Cross(edge[i], edge[(i + 1) % edges]) > 1e-7f) return false;

  const float cellW = 2.0f / static_cast<float>(columns_), cellH = 2.0f / static_cast<float>(rows_);
  const int c0 = std::max(0, static_cast<int>(std::ceil((lo.x + kMargin + 1.0f) / cellW)));
  const int c1 = std::min(columns_, static_cast<int>(std::floor((hi.x - kMargin + 1.0f) / cellW)));
  const int r0 = std::max(0, static_cast<int>(std::ceil((lo.y + kMargin + 1.0f) / cellH)));
  const int r1 = std::min(rows_, static_cast<int>(std::floor((hi.y - kMargin + 1.0f) / cellH)));
  auto inside = [&](const glm::vec2& q) {
    for (int i = 0; i < edges; ++i)
      if (Cross(edge[i], q - from[i]) >= 0.0f) return false;
    return true;
  };
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      uint8_t& h = hidden_[static_cast<size_t>(r * columns_ + c)];
      if (h) continue;
      const float x0 = static_cast<float>(c) * cellW - 1.0f - kMargin, x1 = x0 + cellW + 2.0f * kMargin;
      const float y0 = static_cast<float>(r) * cellH - 1.0f - kMargin, y1 = y0 + cellH + 2.0f * kMargin;
      if (inside({x0, y0}) && inside({x1, y0}) && inside({x1, y1}) && inside({x0, y1})) {
        h = 1;
        ++hiddenCount_;
      }
    }
  return true;
}

void SkyCoverage::Finish() {
  open_.clear();
  for (size_t i = 0; i < hidden_.size(); ++i)
    if (!hidden_[i]) open_.push_back(static_cast<uint16_t>(i));
}

}  // namespace engine
