/*
 * Draws an index by weight with a walk over running sums, and a point in a rectangle by drawing x
 * and y separately.
 */
#include "game/core/RandomHelper.h"

int RandomHelper::Random(const std::vector<float>& weights) {
  if (weights.empty()) return -1;
  float sum = 0.0f;
  for (float w : weights) sum += w;
  const float r = engine::Random::Range(0.0f, sum);
  float running = 0.0f;
  for (size_t i = 0; i < weights.size(); ++i) {
    // Weights {1, 3} draw r from 0 to 4: 0.5 stops at index 0, 2.5 at index 1.
    running += weights[i];
    if (r <= running) return static_cast<int>(i);
  }
  return -1;
}

glm::vec3 RandomHelper::RandomPointFromZone(const glm::vec3 (&c)[4]) {
  const glm::vec3& bl = c[0];
  const glm::vec3& tl = c[1];
  const glm::vec3& br = c[3];
  const float x = engine::Random::Range(bl.x, br.x);
  const float y = engine::Random::Range(bl.y, tl.y);
  // Depth is not drawn: it is the midpoint of the two bottom corners.
  const float z = (bl.z + br.z) * 0.5f;
  return {x, y, z};
}
