#pragma once
// Turns a tornado's visual about its vertical axis, in degrees per second of scaled game time.
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

class TornadoSpin : public engine::Component {
  ENGINE_COMPONENT(TornadoSpin)
 public:
  float degreesPerSecond = 360.0f;

 protected:
  void Update() override {
    glm::vec3 e = transform().localEulerAngles();
    e.y += degreesPerSecond * engine::Time::deltaTime;
    if (e.y > 360.0f) e.y -= 360.0f;
    transform().SetLocalEulerAngles(e);
  }
};
