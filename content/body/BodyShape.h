#pragma once
// What a body part looks like, for whoever draws it: a primitive, its size and placement in
// the part's local space, and a colour slot the enemy's skin maps to a colour.
#include <glm/glm.hpp>

namespace content {

enum class BodyPrimitive { Box, Sphere, Capsule };

enum class BodyColourSlot { Skin, Shirt, Trousers, Boots };

struct BodyShape {
  BodyPrimitive primitive = BodyPrimitive::Box;
  // Box: edge lengths. Sphere: (diameter, diameter, diameter). Capsule along Y: (2 r, total
  // height, 2 r).
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};  // in the part's local space
  BodyColourSlot colour = BodyColourSlot::Skin;
};

}  // namespace content
