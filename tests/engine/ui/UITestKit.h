/*
 * Sets up the process-wide screen size and input queue for a UI test and puts the size back
 * afterwards. The fixture resizes the screen, clears pending input, then creates the canvas; its
 * helpers build on each other, from plain rectangle to image to button. Tests push input and call
 * Tick to have the scene process it, then read results from the UI system or from a Recorder's
 * log.
 */
#pragma once
// A scene with one canvas on a chosen screen, and helpers to add UI elements.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

namespace uitest {

struct ScreenGuard {
  // Initialised before the constructor body runs, so these hold the previous size for the
  // destructor to restore.
  int w = engine::Screen::width, h = engine::Screen::height;
  ScreenGuard(int width, int height) {
    engine::Screen::width = width;
    engine::Screen::height = height;
  }
  ~ScreenGuard() {
    engine::Screen::width = w;
    engine::Screen::height = h;
  }
};

// Counts the pointer events an element gets, in order, as letters: E(nter) X(exit) D U C.
class Recorder : public engine::PointerHandler {
  ENGINE_COMPONENT(Recorder)
 public:
  // Grows until the test ends; a tap on a fresh element leaves "EDUC".
  std::string log;
  glm::vec2 lastClick{-1.0f};
  void OnPointerEnter(const engine::PointerEventData&) override { log += 'E'; }
  void OnPointerExit(const engine::PointerEventData&) override { log += 'X'; }
  void OnPointerDown(const engine::PointerEventData&) override { log += 'D'; }
  void OnPointerUp(const engine::PointerEventData&) override { log += 'U'; }
  void OnPointerClick(const engine::PointerEventData& e) override {
    log += 'C';
    lastClick = e.position;
  }
};

struct UIFixture {
  // Declared first so the size is set before the canvas exists and restored only after the scene
  // is destroyed.
  ScreenGuard screen;
  engine::Scene scene;
  engine::UICanvas* canvas = nullptr;

  explicit UIFixture(int w = 1080, int h = 1920) : screen(w, h) {
    engine::Input::Clear();
    canvas = engine::UICanvas::Create(scene, "Canvas");
  }
  ~UIFixture() { engine::Input::Clear(); }

  engine::UISystem& ui() { return scene.System<engine::UISystem>(); }
  engine::SceneObject* root() { return canvas->gameObject(); }

  // The offset is in canvas units from the parent's centre: {300, 0} under the root of a 1080 x
  // 1920 screen centres at (840, 960).
  engine::SceneObject* Panel(const std::string& name, engine::SceneObject* parent, glm::vec2 size,
                             glm::vec2 pos = glm::vec2(0.0f)) {
    engine::SceneObject* o = parent->AddChild(name);
    o->AddComponent<engine::UIRect>()->SetCentered(size, pos);
    return o;
  }
  engine::UIImage* Image(const std::string& name, engine::SceneObject* parent, glm::vec2 size,
                         glm::vec2 pos = glm::vec2(0.0f)) {
    return Panel(name, parent, size, pos)->AddComponent<engine::UIImage>();
  }
  engine::UIButton* Button(const std::string& name, engine::SceneObject* parent, glm::vec2 size,
                           glm::vec2 pos = glm::vec2(0.0f)) {
    // The image shares the button's object, giving it a graphic to hit and tint.
    engine::UIImage* img = Image(name, parent, size, pos);
    return img->gameObject()->AddComponent<engine::UIButton>();
  }
  void Tick(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) scene.Tick(dt);
  }
  // Screen centre of an element.
  glm::vec2 Centre(engine::SceneObject* o) { return ui().ScreenCenterOf(*o); }
};

}  // namespace uitest
