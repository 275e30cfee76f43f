#pragma once
// Gives a humanoid body its look: a mesh on every body part, coloured by the wearer's palette.
#include <glm/glm.hpp>

#include "engine/core/SceneObject.h"

namespace content {

struct BodyPalette {
  glm::vec4 skin{0.93f, 0.76f, 0.62f, 1.0f};
  glm::vec4 shirt{0.55f, 0.40f, 0.25f, 1.0f};
  glm::vec4 trousers{0.30f, 0.26f, 0.22f, 1.0f};
  glm::vec4 boots{0.20f, 0.16f, 0.13f, 1.0f};
};

// Adds a "Look" child with a MeshRenderer to every BodyPart under root.
void DressBody(engine::SceneObject& root, const BodyPalette& palette);

// A decoration fixed to a body part (a hat, a crest): a primitive mesh under the part.
enum class Prop { Box, Sphere, Cone, Cylinder };
engine::SceneObject* AddProp(engine::SceneObject& part, Prop kind, const glm::vec3& size, const glm::vec3& position,
                             const glm::vec3& eulerDegrees, const glm::vec4& color, float emission = 0.0f);

}  // namespace content
