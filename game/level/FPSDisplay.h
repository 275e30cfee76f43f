#pragma once
// Developer frame-rate label, drawn by the immediate-mode overlay: " (N fps)" in green near the
// top of the screen, from a smoothed real frame time.
#include <string>

#include "engine/core/Component.h"

class FPSDisplay : public engine::Component {
  ENGINE_COMPONENT(FPSDisplay)
 public:
  bool show = true;        // designer-set: draw the counter
  bool setTo60FPS = true;  // designer-set: fix the target frame rate
  float deltaTime = 0.0f;  // smoothed real frame time, seconds

  // The label's text for a smoothed frame time (seconds).
  static std::string FormatText(float smoothedDeltaTime);

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  std::string text_;
};
