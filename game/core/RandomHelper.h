#pragma once
// Uniform and weighted random choices over the engine's random source.
// Integer ranges exclude the upper bound; float ranges include both bounds.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine {
class UIElement;
}

class RandomHelper {
 public:
  static int Random(int count) { return engine::Random::Range(0, count); }
  static int Random(int first, int second) { return engine::Random::Range(first, second); }
  static float Random(float first, float second) { return engine::Random::Range(first, second); }
  static bool Random(float chance) { return engine::Random::Value() <= chance; }

  // Index chosen by weight, or -1 (empty list, or no match through rounding).
  static int Random(const std::vector<float>& weights);

  // Element chosen by weight, or the empty value of T.
  template <class T>
  static T Random(const std::vector<T>& array, const std::vector<float>& weights) {
    if (array.empty()) return T{};
    if (array.size() != weights.size()) {
      engine::Log::Error("Utils:random(list, weights):list.count != weights.count!!! list.count = " +
                         std::to_string(array.size()) + ", weights.count = " + std::to_string(weights.size()));
      return T{};
    }
    const int i = Random(weights);
    return i < 0 ? T{} : array[static_cast<size_t>(i)];
  }

  template <class T>
  static T RandomElement(const std::vector<T>& elements) {
    if (elements.empty()) return T{};
    return elements[static_cast<size_t>(Random(static_cast<int>(elements.size())))];
  }

  // A random point inside a rectangle given by its four world corners in the order bottom-left,
  // top-left, top-right, bottom-right.
  static glm::vec3 RandomPointFromZone(const glm::vec3 (&corners)[4]);
};
