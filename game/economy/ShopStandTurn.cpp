/*
 * Adds a small yaw to the object's local rotation every frame.
 */
#include "game/economy/ShopStandTurn.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void ShopStandTurn::Update() {
  const float step = glm::radians(degreesPerSecond * engine::Time::unscaledDeltaTime);
  engine::Transform& t = transform();
  // Normalized again so that rounding errors do not pile up over the frames.
  t.SetLocalRotation(glm::normalize(glm::angleAxis(step, glm::vec3(0.0f, 1.0f, 0.0f)) * t.localRotation()));
}
