/*
 * Ages a trail's points once a frame, drops the expired ones, then moves or adds the newest at the
 * object's position. Running in LateUpdate lets it see movement made in Update.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderList.h"

namespace engine {

TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : Component(o),
      time(o.time),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      startColor(o.startColor),
      endColor(o.endColor),
      minVertexDistance(o.minVertexDistance),
      emitting(o.emitting),
      additive(o.additive),
      maxPoints(o.maxPoints) {}  // a copy starts without a trail

TrailRenderer::~TrailRenderer() {
  RenderList<TrailRenderer>::Remove(this);
}

void TrailRenderer::OnEnable() {
  RenderList<TrailRenderer>::Add(this);
  points_.reserve(static_cast<size_t>(std::max(maxPoints, 2)));
}

void TrailRenderer::OnDisable() {
  RenderList<TrailRenderer>::Remove(this);
  points_.clear();
}

void TrailRenderer::LateUpdate() {
  Step(Time::deltaTime);
}

void TrailRenderer::Step(float dt) {
  for (auto& p : points_) p.age += dt;
  // New points go to the back with age 0, so the expired ones are all at the front.
  const auto alive = std::find_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age < time; });
  points_.erase(points_.begin(), alive);
  if (!emitting) return;
  const glm::vec3 here = transform().position();
  // The newest point follows the object; a new one starts once it has moved far enough.
  if (points_.size() >= 2 && glm::distance(points_[points_.size() - 2].position, here) < minVertexDistance) {
    // Distance is measured from the second newest point: with a minimum of 0.1 and that point at
    // 0, an object at 0.06 drags the newest along, and at 0.12 it adds another.
    points_.back() = {here, 0.0f};
    return;
  }
  // Dropping the oldest first keeps within the room reserved in OnEnable.
  if (static_cast<int>(points_.size()) >= std::max(maxPoints, 2)) points_.erase(points_.begin());
  points_.push_back({here, 0.0f});
}

}  // namespace engine
