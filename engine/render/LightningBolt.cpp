/*
 * Turns a trigger into a short-lived jagged polyline between two ends. Trigger reseeds the
 * generator, starts the two countdowns and builds the points; Update runs the countdowns down by
 * the frame time and rebuilds the points at each flicker. A remaining time above zero is what
 * makes the bolt visible.
 */
#include "engine/render/LightningBolt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderList.h"

namespace engine {

// Copies the settings only. The points, generator and countdowns start at their defaults, so a
// copy stays hidden until its own Trigger.
LightningBolt::LightningBolt(const LightningBolt& o)
    : Component(o),
      source(o.source),
      destination(o.destination),
      sourcePoint(o.sourcePoint),
      destinationPoint(o.destinationPoint),
      segments(o.segments),
      jaggedness(o.jaggedness),
      width(o.width),
      duration(o.duration),
      flickerInterval(o.flickerInterval),
      color(o.color) {}

LightningBolt::~LightningBolt() {
  RenderList<LightningBolt>::Remove(this);
}
void LightningBolt::OnEnable() {
  RenderList<LightningBolt>::Add(this);
}
void LightningBolt::OnDisable() {
  RenderList<LightningBolt>::Remove(this);
  // Without this reset, a bolt disabled mid-flash would resume the flash when enabled again.
  remaining_ = 0.0f;
}

glm::vec3 LightningBolt::StartPosition() const {
  if (SceneObject* s = source.get()) return s->transform().position();
  return sourcePoint;
}
glm::vec3 LightningBolt::EndPosition() const {
  if (SceneObject* d = destination.get()) return d->transform().position();
  return destinationPoint;
}

void LightningBolt::Trigger() {
  rng_.Seed(Random::Next());
  remaining_ = duration;
  flicker_ = flickerInterval;
  Rebuild();
}

void LightningBolt::Rebuild() {
  const glm::vec3 a = StartPosition(), b = EndPosition();
  const int n = std::max(segments, 1);
  points_.resize(static_cast<size_t>(n + 1));
  const glm::vec3 axis = b - a;
  const float len = glm::length(axis);
  const glm::vec3 dir = len > 1e-5f ? axis / len : glm::vec3(0, 1, 0);
  glm::vec3 side = glm::cross(dir, glm::vec3(0, 1, 0));
  // A vertical bolt is parallel to the Y axis and the cross product vanishes; normalising that
  // would give NaN, so X is used instead.
  if (glm::length(side) < 1e-3f) side = glm::cross(dir, glm::vec3(1, 0, 0));
  side = glm::normalize(side);
  const glm::vec3 side2 = glm::cross(dir, side);
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    glm::vec3 p = a + axis * t;
    if (i > 0 && i < n) {
      // Offsets are largest mid-way so the ends stay pinned to their objects.
      const float envelope = std::sin(t * 3.14159265f);
      p += (side * rng_.Range(-1.0f, 1.0f) + side2 * rng_.Range(-1.0f, 1.0f)) * (jaggedness * len * envelope);
    }
    points_[static_cast<size_t>(i)] = p;
  }
}

void LightningBolt::Update() {
  if (remaining_ <= 0.0f) return;
  remaining_ -= Time::deltaTime;
  flicker_ -= Time::deltaTime;
  if (remaining_ <= 0.0f) {
    remaining_ = 0.0f;
    return;
  }
  if (flicker_ <= 0.0f) {
    // Adding rather than assigning keeps the overshoot: from -0.01 with an interval of 0.05, the
    // next rebuild is due in 0.04 seconds.
    flicker_ += flickerInterval;
    Rebuild();  // also follows moving ends
  }
}

}  // namespace engine
