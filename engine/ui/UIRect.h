#pragma once
// A rectangle of the UI tree, laid out against its parent's rectangle each frame.
//
// Units are canvas units (reference pixels of a 1080 x 1920 portrait screen) inside a canvas;
// the canvas scales them to screen pixels, so "world" positions of UI objects are screen pixels
// with the origin at the bottom left.
//
// The anchors (0..1 of the parent's rectangle) give a region of the parent; the size is that
// region's size plus sizeDelta; the pivot (0..1 of this rectangle) sits at the anchor reference
// point (the anchor region lerped by the pivot) plus anchoredPosition. The result is written into
// the object's Transform as its local position, so tweens and game code may move UI objects
// through the Transform too: a move made there is adopted as the new anchoredPosition.
// Local scale and rotation of the Transform apply around the pivot.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class UIRect : public Component {
  ENGINE_COMPONENT(UIRect)

 public:
  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  glm::vec2 anchoredPosition() const;
  void SetAnchorMin(glm::vec2 v);
  void SetAnchorMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 v);
  void SetSizeDelta(glm::vec2 v);
  void SetAnchoredPosition(glm::vec2 v);

  // Quick layouts. Insets are (left, bottom, right, top) in canvas units.
  // Fills the parent, minus the insets.
  void SetStretch(glm::vec4 insets = glm::vec4(0.0f));
  // A fixed size anchored at one point of the parent (0..1), pivot there too by default.
  void SetAnchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0.0f));
  void SetAnchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 position, glm::vec2 pivot);
  // A fixed size centred on the parent's centre, offset by position.
  void SetCentered(glm::vec2 size, glm::vec2 position = glm::vec2(0.0f)) {
    SetAnchored(glm::vec2(0.5f), size, position);
  }
  // Stretches across the parent's width at a fixed height, anchored at height anchorY (0..1).
  void SetHorizontalStretch(float anchorY, float height, float y = 0.0f, float left = 0.0f, float right = 0.0f);
  // Sets sizeDelta so the size is this (keeps the anchors).
  void SetSize(glm::vec2 size);

  // Size of the rectangle in its own units, as of the last layout (Refresh() first for now).
  glm::vec2 size() const { return size_; }
  // The rectangle in local units relative to the pivot: (xMin, yMin, width, height).
  glm::vec4 rect() const { return glm::vec4(-pivot_ * size_, size_); }

  // Brings this rectangle and its ancestors up to date now (the UI system also does this for the
  // whole tree twice a frame).
  void Refresh();

  // Screen pixels, in the order bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(glm::vec3 corners[4]);
  glm::vec2 ScreenCenter();
  // True when the screen point lies inside the rectangle (rotation and scale respected).
  bool Contains(glm::vec2 screenPoint);

  // Layout of one rectangle given its parent's size and pivot (canvas units). Used by the
  // UI system's tree walk and by Refresh.
  void ApplyLayout(glm::vec2 parentSize, glm::vec2 parentPivot);
  // Set by a canvas on its own rectangle.
  void SetDrivenSize(glm::vec2 size);

  // Increases whenever the anchors, pivot, size or anchored position are set (the UI system
  // tells by it, with the Transform's own version, that a layout would come out the same).
  uint32_t version() const { return version_; }

  // World matrix cached by the last tree walk (screen pixels).
  const glm::mat4& cachedWorld() const { return world_; }
  void SetCachedWorld(const glm::mat4& m) { world_ = m; }

 private:
  void ParentFrame(glm::vec2& parentSize, glm::vec2& parentPivot);
  void Reapply();

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 sizeDelta_{100.0f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 size_{100.0f};
  // What the last layout wrote into the Transform and from which reference point, so that an
  // outside change of the local position can be told apart and adopted.
  glm::vec2 lastRef_{0.0f};
  glm::vec2 lastLocal_{0.0f};
  bool written_ = false;
  bool driven_ = false;
  uint32_t version_ = 0;
  glm::mat4 world_{1.0f};
};

}  // namespace engine
