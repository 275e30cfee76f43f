#pragma once
// Root of a UI tree. Its object also carries a UIRect that the canvas drives: sized to the screen
// in reference units and scaled by scaleFactor(), so that the reference area (1080 x 1920,
// portrait) always fits on the screen whole: the canvas matches the screen's width or height,
// whichever keeps that area, and the other side gets the extra room.
//
// Canvases draw in ascending sortOrder (ties in the order they were enabled); the last drawn is
// hit first.
// A canvas under another UIRect is a plain rectangle of its parent's tree.
//
// Build one with UICanvas::Create, which adds both components:
//   engine::UICanvas* canvas = engine::UICanvas::Create(scene, "HUD", /*sortOrder=*/0);
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Scene;
class SceneObject;
class UIRect;

class UICanvas : public Component {
  ENGINE_COMPONENT(UICanvas)

 public:
  static constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};

  int sortOrder = 0;
  glm::vec2 referenceResolution = kReferenceResolution;

  // Screen pixels per canvas unit for this screen size.
  static float ScaleFor(glm::vec2 screen, glm::vec2 reference = kReferenceResolution);
  float scaleFactor() const;
  // The canvas size in canvas units for the current screen.
  glm::vec2 canvasSize() const;

  // Places, scales and sizes the canvas object for the current screen (the UI system calls it
  // every frame; Refresh calls it on demand).
  void ApplyScreen(UIRect& ownRect);
  // True when no ancestor has a UIRect: a root canvas, driven by the screen.
  bool isRoot() const;

  // Creates an object with a UICanvas and a UIRect (parent may be nullptr for a scene root, or a
  // template tree's object).
  static UICanvas* Create(Scene& scene, const std::string& name, int sortOrder = 0, SceneObject* parent = nullptr);
  static UICanvas* AddTo(SceneObject& object, int sortOrder = 0);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
