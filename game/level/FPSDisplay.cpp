#include "game/level/FPSDisplay.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/ImmediateGui.h"

void FPSDisplay::Start() {
  // Our tween pool needs no set-up: it recycles its slots and grows on demand.
  if (setTo60FPS) engine::Time::targetFrameRate = 60;
}

void FPSDisplay::Update() {
  deltaTime += (engine::Time::unscaledDeltaTime - deltaTime) * 0.1f;
}

std::string FPSDisplay::FormatText(float dt) {
  // " ({1:0.} fps)": the frames per second rounded to a whole number.
  const double fps = dt > 0.0f ? 1.0 / dt : 0.0;
  return " (" + std::to_string(static_cast<long long>(std::llround(fps))) + " fps)";
}

void FPSDisplay::LateUpdate() {
  if (!show) return;
  const int w = engine::Screen::width;
  const int h = engine::Screen::height;
  text_ = FormatText(deltaTime);
  engine::ImmediateGui::Label(
      {static_cast<float>(w / 2), 50.0f, static_cast<float>(w), static_cast<float>(h * 2 / 100)}, h * 2 / 100,
      {0.0f, 1.0f, 0.0f, 1.0f}, text_);
}
