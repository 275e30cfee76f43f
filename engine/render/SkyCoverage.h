#pragma once
// Which cells of the screen-filling sky grid are hidden this frame behind large opaque
// surfaces (the ground, the road), so the sky pass can leave them out. A software rasteriser
// pays for every fragment it depth-tests, hidden or not: with the camera a little above the
// ground, more than half of the sky grid lies behind it.
//
// A cell counts as hidden only when one drawn surface alone covers all of it (with a margin of
// a few pixels): a single front-facing triangle, or a quad of two triangles sharing an edge,
// clipped to the near and far planes. So leaving the cell out changes no pixel.
// Cells are numbered row by row from the bottom left, as the sky grid draws them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class SkyCoverage {
 public:
  SkyCoverage(int columns, int rows);

  // Starts a frame: every cell open.
  void Begin(const glm::mat4& viewProj);
  // Marks what the opaque triangles hide: vertexCount positions (world space, three a triangle,
  // clockwise seen from the front as the renderer culls them), stride bytes apart.
  void AddTriangles(const float* firstPosition, size_t vertexCount, size_t stride);
  // The open cells' numbers, in drawing order; valid after Finish().
  void Finish();
  const std::vector<uint16_t>& openCells() const { return open_; }

  bool hidden(int column, int row) const { return hidden_[static_cast<size_t>(row * columns_ + column)] != 0; }
  int hiddenCount() const { return hiddenCount_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  // Clips a convex polygon of clip-space points to the near and far planes and marks the cells
  // its front face covers. false when the polygon turns out not convex on screen.
  bool AddPolygon(const glm::vec4* clip, int count);

  int columns_, rows_;
  glm::mat4 viewProj_{1.0f};
  std::vector<uint8_t> hidden_;
  std::vector<uint16_t> open_;
  int hiddenCount_ = 0;
};

}  // namespace engine
