#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Two triangles (six indices) that together fill the axis-aligned rectangle of their corners.
bool QuadCovers(const UIDrawList& list, uint32_t first, const glm::vec2& screenSize) {
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (uint32_t k = first; k < first + 6; ++k) {
    const uint32_t v = list.indices[k];
    if (v >= list.vertices.size()) return false;
    const UIVertex& vert = list.vertices[v];
    if ((vert.color >> 24) != 0xFF) return false;  // see-through somewhere
    lo = glm::min(lo, vert.position);
    hi = glm::max(hi, vert.position);
  }
  // Half a pixel of slack: the layout's float rounding never leaves a visible seam.
  constexpr float kSlack = 0.5f;
  if (lo.x > kSlack || lo.y > kSlack || hi.x < screenSize.x - kSlack || hi.y < screenSize.y - kSlack) return false;
  // Every corner on the bounds and the two triangles' areas adding up to the rectangle's:
  // a rotated or sheared quad fails one or the other.
  float area = 0.0f;
  for (uint32_t k = first; k < first + 6; k += 3) {
    const glm::vec2 a = list.vertices[list.indices[k]].position;
    const glm::vec2 b = list.vertices[list.indices[k + 1]].position;
    const glm::vec2 c = list.vertices[list.indices[k + 2]].position;
    for (const glm::vec2& p : {a, b, c})
      if ((p.x != lo.x && p.x != hi.x) || (p.y != lo.y && p.y != hi.y)) return false;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  const float rect = (hi.x - lo.x) * (hi.y - lo.y);
  return std::abs(area - rect) <= rect * 1e-4f;
}

}  // namespace

std::optional<UIOpaqueCover> UIDrawList::LastOpaqueCover(const glm::vec2& screenSize) const {
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return std::nullopt;
  for (size_t ci = commands.size(); ci-- > 0;) {
    const UIDrawCommand& c = commands[ci];
    if (c.image != 0 || c.alphaOnlyImage || c.indexCount < 6) continue;
    if (c.clip.z > 0.0f && (c.clip.x > 0.0f || c.clip.y > 0.0f || c.clip.x + c.clip.z < screenSize.x ||
                            c.clip.y + c.clip.w < screenSize.y))
      continue;  // clipped to part of the screen
    const uint32_t end = std::min<uint32_t>(c.firstIndex + c.indexCount, static_cast<uint32_t>(indices.size()));
    if (end < c.firstIndex + 6) continue;
    for (uint32_t q = c.firstIndex + ((end - c.firstIndex) / 6 - 1) * 6;; q -= 6) {
      if (QuadCovers(*this, q, screenSize)) return UIOpaqueCover{ci, q};
      if (q < c.firstIndex + 6) break;
    }
  }
  return std::nullopt;
}

}  // namespace engine
