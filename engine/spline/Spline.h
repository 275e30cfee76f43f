#pragma once
// A cubic Bezier path through a list of points, with a distance lookup.
//
// Points and handles live in the owner's local space (metres); handles are offsets from their
// point. The section from point i to point i+1 uses the control points
//   p[i].position + p[i].controlSecond   and   p[i+1].position + p[i+1].controlFirst.
// A corner point (no handles) contributes its position to both, so two corners make a straight
// section.
//
// Distances are measured along a piecewise-linear table: each section is divided into
// kPartsPerSection equal steps of its curve parameter, and positions between table entries are
// interpolated linearly. length() is the total of those chords. A distance below 0 reads the
// start, one beyond length() reads the end.
//
// The world lookups go through the owner's transform; the lengths are local ones (the path
// object is expected to keep unit scale).
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class SplineControlType {
  Absent = 0,             // corner point: no handles
  BezierSymmetrical = 1,  // the second handle mirrors the first
  BezierIndependent = 2,  // both handles free
};

struct SplinePoint {
  SplineControlType control = SplineControlType::Absent;
  glm::vec3 position{0.0f};
  glm::vec3 controlFirst{0.0f};   // handle towards the previous point
  glm::vec3 controlSecond{0.0f};  // handle towards the next point
};

class Spline : public Component {
  ENGINE_COMPONENT(Spline)
 public:
  static constexpr int kPartsPerSection = 10;

  // Appends a point. A corner point drops its handles; a symmetric one takes the mirror of its
  // first handle as the second.
  void AddPoint(const SplinePoint& point);
  void AddCorner(const glm::vec3& position) { AddPoint({SplineControlType::Absent, position, {}, {}}); }
  void SetPoint(size_t index, const SplinePoint& point);
  void Clear();

  size_t pointCount() const { return points_.size(); }
  const SplinePoint& point(size_t index) const { return points_[index]; }
  const std::vector<SplinePoint>& points() const { return points_; }
  size_t sectionCount() const { return points_.size() < 2 ? 0 : points_.size() - 1; }

  // Exact curve point of a section at parameter t in [0, 1], local space.
  glm::vec3 SectionPoint(size_t section, float t) const;
  // Curve derivative of a section at t (not normalised), local space.
  glm::vec3 SectionDerivative(size_t section, float t) const;

  // Total length of the lookup table, local metres.
  float length() const;

  // Local-space lookups. The tangent has unit length (forward +Z for an empty or zero-length path).
  void LocalPositionAndTangentAt(float distance, glm::vec3& position, glm::vec3& tangent) const;
  glm::vec3 LocalPositionAt(float distance) const;
  glm::vec3 LocalTangentAt(float distance) const;

  // World-space lookups through the owner's transform.
  void PositionAndTangentAt(float distance, glm::vec3& position, glm::vec3& tangent) const;
  glm::vec3 PositionAt(float distance) const;
  glm::vec3 TangentAt(float distance) const;

  // Distance along the table of the table entry nearest to a local point; used by tools that
  // check where objects stand relative to the path.
  float LocalDistanceOfNearest(const glm::vec3& localPoint, glm::vec3* nearest = nullptr) const;

 private:
  void Rebuild() const;
  // Section index and parameter for a distance, clamped to the path.
  void Locate(float distance, size_t& section, float& t, glm::vec3& position) const;

  std::vector<SplinePoint> points_;
  // Lookup table: (sectionCount * kPartsPerSection + 1) samples and their running distance.
  mutable std::vector<glm::vec3> samples_;
  mutable std::vector<float> distances_;
  mutable bool dirty_ = true;
};

}  // namespace engine
