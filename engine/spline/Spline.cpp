/*
 * Turns a list of points with handles into a path that can be queried by distance travelled. Edits
 * only mark the lookup table stale, and the next distance query rebuilds it from the exact curve.
 * Locate then maps a distance to a position, a section and a curve parameter, and the tangent
 * comes from the curve derivative at that parameter. World queries run the local one and pass its
 * result through the owner's transform.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

constexpr float kTinyLength = 1e-6f;

// Applied to each point on its way in, so the curve formulas can add the handles without looking
// at the control type.
SplinePoint Normalised(SplinePoint p) {
  switch (p.control) {
    case SplineControlType::Absent:
      p.controlFirst = glm::vec3(0.0f);
      p.controlSecond = glm::vec3(0.0f);
      break;
    case SplineControlType::BezierSymmetrical:
      p.controlSecond = -p.controlFirst;
      break;
    case SplineControlType::BezierIndependent:
      break;
  }
  return p;
}

}  // namespace

void Spline::AddPoint(const SplinePoint& point) {
  points_.push_back(Normalised(point));
  dirty_ = true;
}

void Spline::SetPoint(size_t index, const SplinePoint& point) {
  // An index past the end is ignored; it does not append.
  if (index >= points_.size()) return;
  points_[index] = Normalised(point);
  dirty_ = true;
}

void Spline::Clear() {
  points_.clear();
  dirty_ = true;
}

glm::vec3 Spline::SectionPoint(size_t section, float t) const {
  if (points_.empty()) return glm::vec3(0.0f);
  // Also covers a single point, which has no sections: its own position is returned.
  if (section >= sectionCount()) return points_.back().position;
  const SplinePoint& a = points_[section];
  const SplinePoint& b = points_[section + 1];
  const glm::vec3 p0 = a.position, p1 = a.position + a.controlSecond;
  const glm::vec3 p2 = b.position + b.controlFirst, p3 = b.position;
  const float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec3 Spline::SectionDerivative(size_t section, float t) const {
  if (section >= sectionCount()) return glm::vec3(0.0f);
  const SplinePoint& a = points_[section];
  const SplinePoint& b = points_[section + 1];
  const glm::vec3 p0 = a.position, p1 = a.position + a.controlSecond;
  const glm::vec3 p2 = b.position + b.controlFirst, p3 = b.position;
  const float u = 1.0f - t;
  return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

// Runs lazily from const queries and writes mutable members, so the first query after an edit must
// not overlap another one. Both arrays keep equal size, and distances_ starts at 0 and never
// decreases. Three points give 2 sections and 21 samples.
void Spline::Rebuild() const {
  if (!dirty_) return;
  dirty_ = false;
  samples_.clear();
  distances_.clear();
  if (points_.empty()) return;
  samples_.push_back(points_.front().position);
  distances_.push_back(0.0f);
  for (size_t s = 0; s < sectionCount(); ++s) {
    for (int k = 1; k <= kPartsPerSection; ++k) {
      const glm::vec3 p = SectionPoint(s, static_cast<float>(k) / kPartsPerSection);
      // The distance goes in first, because samples_.back() must still be the previous sample
      // here.
      distances_.push_back(distances_.back() + glm::length(p - samples_.back()));
      samples_.push_back(p);
    }
  }
}

float Spline::length() const {
  Rebuild();
  return distances_.empty() ? 0.0f : distances_.back();
}

void Spline::Locate(float distance, size_t& section, float& t, glm::vec3& position) const {
  Rebuild();
  section = 0;
  t = 0.0f;
  if (samples_.empty()) {
    position = glm::vec3(0.0f);
    return;
  }
  if (samples_.size() == 1) {
    position = samples_.front();
    return;
  }
  const size_t parts = samples_.size() - 1;
  size_t k = 0;
  float f = 0.0f;
  if (distance <= 0.0f) {
    k = 0;
    f = 0.0f;
  } else if (distance >= distances_.back()) {
    // The last part with f = 1 rather than a part past the end, so that k + 1 and the section stay
    // valid.
    k = parts - 1;
    f = 1.0f;
  } else {
    // First entry beyond the distance; the part before it holds the distance.
    auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    k = static_cast<size_t>(it - distances_.begin()) - 1;
    // Keeps k + 1 inside the table even for a NaN distance, which fails both tests above and makes
    // upper_bound return the end.
    k = std::min(k, parts - 1);
    const float span = distances_[k + 1] - distances_[k];
    f = span > kTinyLength ? (distance - distances_[k]) / span : 0.0f;
  }
  position = glm::mix(samples_[k], samples_[k + 1], f);
  section = k / kPartsPerSection;
  // With 10 parts per section, k = 13 and f = 0.5 give section 1 and t = (3 + 0.5) / 10 = 0.35. At
  // the end of two sections, k = 19 and f = 1 give t = 1.
  t = (static_cast<float>(k % kPartsPerSection) + f) / kPartsPerSection;
}

void Spline::LocalPositionAndTangentAt(float distance, glm::vec3& position, glm::vec3& tangent) const {
  size_t section = 0;
  float t = 0.0f;
  Locate(distance, section, t, position);
  tangent = glm::vec3(0.0f, 0.0f, 1.0f);
  if (samples_.size() < 2) return;
  glm::vec3 d = SectionDerivative(section, t);
  if (glm::length(d) <= kTinyLength) {
    // The derivative vanishes at a corner end with no handles: the chord of the section still
    // says where the path goes.
    d = SectionPoint(section, std::min(1.0f, t + 0.01f)) - SectionPoint(section, std::max(0.0f, t - 0.01f));
    // Very short sections can make that chord tiny too. Between corners 1 m apart at t = 0 it is
    // about 0.0003 m, which is enough; otherwise the line between the section's points decides,
    // and if they coincide +Z stays.
    if (glm::length(d) <= kTinyLength) d = points_[section + 1].position - points_[section].position;
  }
  if (glm::length(d) > kTinyLength) tangent = glm::normalize(d);
}

glm::vec3 Spline::LocalPositionAt(float distance) const {
  glm::vec3 p, t;
  LocalPositionAndTangentAt(distance, p, t);
  return p;
}

glm::vec3 Spline::LocalTangentAt(float distance) const {
  glm::vec3 p, t;
  LocalPositionAndTangentAt(distance, p, t);
  return t;
}

void Spline::PositionAndTangentAt(float distance, glm::vec3& position, glm::vec3& tangent) const {
  glm::vec3 lp, lt;
  LocalPositionAndTangentAt(distance, lp, lt);
  if (!gameObject()) {  // a detached spline has no space but its own
    position = lp;
    tangent = lt;
    return;
  }
  const Transform& tr = gameObject()->transform();
  position = tr.TransformPoint(lp);
  const glm::vec3 wt = tr.TransformDirection(lt);
  // Normalised again because the transform may change the length; if it shrinks to almost nothing,
  // the local tangent is returned as it is.
  tangent = glm::length(wt) > kTinyLength ? glm::normalize(wt) : lt;
}

glm::vec3 Spline::PositionAt(float distance) const {
  glm::vec3 p, t;
  PositionAndTangentAt(distance, p, t);
  return p;
}

glm::vec3 Spline::TangentAt(float distance) const {
  glm::vec3 p, t;
  PositionAndTangentAt(distance, p, t);
  return t;
}

// Projects the point onto every chord of the table and keeps the closest hit, so the cost grows
// with the number of samples.
float Spline::LocalDistanceOfNearest(const glm::vec3& localPoint, glm::vec3* nearest) const {
  Rebuild();
  if (samples_.empty()) {
    if (nearest) *nearest = glm::vec3(0.0f);
    return 0.0f;
  }
  float best = std::numeric_limits<float>::max();
  float bestDistance = 0.0f;
  glm::vec3 bestPoint = samples_.front();
  if (samples_.size() == 1) best = glm::length(localPoint - bestPoint);
  for (size_t k = 0; k + 1 < samples_.size(); ++k) {
    // Nearest point on the chord k .. k+1.
    const glm::vec3 a = samples_[k], ab = samples_[k + 1] - a;
    const float len2 = glm::dot(ab, ab);
    // len2 is a squared length, so chords up to about 1 mm count as their start point, which
    // avoids dividing by almost zero.
    const float f = len2 > kTinyLength ? std::clamp(glm::dot(localPoint - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 q = a + f * ab;
    const float gap = glm::length(localPoint - q);
    // Strictly less: of equally near places, the one earliest on the path wins.
    if (gap < best) {
      best = gap;
      bestPoint = q;
      // For table distances 2.0 and 2.5 with f = 0.4 this gives 2.2.
      bestDistance = distances_[k] + f * (distances_[k + 1] - distances_[k]);
    }
  }
  if (nearest) *nearest = bestPoint;
  return bestDistance;
}

}  // namespace engine
