/*
 * Turns anchors, pivot, size delta and anchored position into a size and a local position in the
 * Transform, and answers corner and point queries from them. Setters store their values, then
 * Reapply raises the version and refreshes: ParentFrame brings the ancestors up to date first,
 * then ApplyLayout places this rectangle. The last written position and its reference point are
 * kept, so a Transform that differs from them was moved from outside and the move becomes the new
 * anchored position.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/UICanvas.h"

namespace engine {

// Reports an outside move before a layout has adopted it: with lastRef_ (100, 0) and a local
// position moved from (110, 0) to (130, 0), the answer is (30, 0).
glm::vec2 UIRect::anchoredPosition() const {
  if (written_) {
    glm::vec2 lp(transform().localPosition());
    if (lp != lastLocal_) return lp - lastRef_;
  }
  return anchoredPosition_;
}

void UIRect::SetAnchorMin(glm::vec2 v) {
  anchoredPosition_ = anchoredPosition();
  anchorMin_ = v;
  Reapply();
}
void UIRect::SetAnchorMax(glm::vec2 v) {
  anchoredPosition_ = anchoredPosition();
  anchorMax_ = v;
  Reapply();
}
void UIRect::SetAnchors(glm::vec2 min, glm::vec2 max) {
  anchoredPosition_ = anchoredPosition();
  anchorMin_ = min;
  anchorMax_ = max;
  Reapply();
}
void UIRect::SetPivot(glm::vec2 v) {
  anchoredPosition_ = anchoredPosition();
  pivot_ = v;
  Reapply();
}
void UIRect::SetSizeDelta(glm::vec2 v) {
  anchoredPosition_ = anchoredPosition();
  sizeDelta_ = v;
  Reapply();
}
void UIRect::SetAnchoredPosition(glm::vec2 v) {
  anchoredPosition_ = v;
  // Mark the transform as ours so the new value is not mistaken for an outside move.
  written_ = false;
  Reapply();
}

void UIRect::SetStretch(glm::vec4 insets) {
  anchorMin_ = glm::vec2(0.0f);
  anchorMax_ = glm::vec2(1.0f);
  pivot_ = glm::vec2(0.5f);
  // size = parent + sizeDelta; the centre moves by half the difference of the insets.
  sizeDelta_ = glm::vec2(-(insets.x + insets.z), -(insets.y + insets.w));
  // Insets (10, 20, 30, 40) in a centred 400 x 400 parent give size (360, 340) and offset (-10,
  // -10); the left edge is at -10 - 180 = -190, 10 inside the parent's -200.
  anchoredPosition_ = glm::vec2((insets.x - insets.z) * 0.5f, (insets.y - insets.w) * 0.5f);
  written_ = false;
  Reapply();
}

void UIRect::SetAnchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
  SetAnchored(anchor, size, position, anchor);
}

void UIRect::SetAnchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 position, glm::vec2 pivot) {
  anchorMin_ = anchorMax_ = anchor;
  pivot_ = pivot;
  sizeDelta_ = size;
  anchoredPosition_ = position;
  written_ = false;
  Reapply();
}

void UIRect::SetHorizontalStretch(float anchorY, float height, float y, float left, float right) {
  anchorMin_ = glm::vec2(0.0f, anchorY);
  anchorMax_ = glm::vec2(1.0f, anchorY);
  // Sharing anchorY makes a strip at 1 hang from the parent's top edge and one at 0 stand on the
  // bottom.
  pivot_ = glm::vec2(0.5f, anchorY);
  sizeDelta_ = glm::vec2(-(left + right), height);
  anchoredPosition_ = glm::vec2((left - right) * 0.5f, y);
  written_ = false;
  Reapply();
}

void UIRect::SetSize(glm::vec2 size) {
  glm::vec2 ps, pp;
  ParentFrame(ps, pp);
  // With anchors spanning half of a 400 wide parent, asking for 300 stores 100. A stretched
  // rectangle still follows later parent changes.
  SetSizeDelta(size - (anchorMax_ - anchorMin_) * ps);
}

// Leaves the Transform alone; from here on ApplyLayout returns early.
void UIRect::SetDrivenSize(glm::vec2 size) {
  if (!driven_ || size != size_ || sizeDelta_ != size) ++version_;  // a canvas sets it at every layout
  driven_ = true;
  anchorMin_ = anchorMax_ = pivot_ = glm::vec2(0.5f);
  sizeDelta_ = size_ = size;
  anchoredPosition_ = glm::vec2(0.0f);
  written_ = false;
}

void UIRect::ApplyLayout(glm::vec2 parentSize, glm::vec2 parentPivot) {
  if (driven_) return;  // the canvas placed it
  const glm::vec2 parentMin = -parentPivot * parentSize;
  const glm::vec2 aMin = parentMin + anchorMin_ * parentSize;
  const glm::vec2 aMax = parentMin + anchorMax_ * parentSize;
  size_ = (aMax - aMin) + sizeDelta_;
  const glm::vec2 ref = aMin + (aMax - aMin) * pivot_;
  const glm::vec3 lp = transform().localPosition();
  // Must use the old reference point, before lastRef_ is replaced: with the new one, a parent
  // resize would leak into the offset.
  if (written_ && glm::vec2(lp) != lastLocal_) anchoredPosition_ = glm::vec2(lp) - lastRef_;
  lastRef_ = ref;
  // The z set elsewhere is kept, as layout is flat.
  const glm::vec3 np(ref + anchoredPosition_, lp.z);
  if (np != lp) transform().SetLocalPosition(np);
  lastLocal_ = glm::vec2(np);
  written_ = true;
}

void UIRect::ParentFrame(glm::vec2& parentSize, glm::vec2& parentPivot) {
  // A plain object between two rectangles passes its parent's frame through.
  for (SceneObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent()) {
    if (UIRect* r = p->GetComponent<UIRect>()) {
      // This call climbs in turn, so ancestors are laid out from the top down.
      r->Refresh();
      parentSize = r->size();
      parentPivot = r->pivot();
      return;
    }
  }
  // No rectangle above: the screen itself, in pixels, origin at the bottom left.
  parentSize = glm::vec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
  parentPivot = glm::vec2(0.0f);
}

void UIRect::Refresh() {
  if (!gameObject()) return;
  if (UICanvas* canvas = gameObject()->GetComponent<UICanvas>(); canvas && canvas->isRoot()) {
    canvas->ApplyScreen(*this);
    return;
  }
  glm::vec2 ps, pp;
  ParentFrame(ps, pp);
  ApplyLayout(ps, pp);
}

void UIRect::Reapply() {
  ++version_;
  if (gameObject()) Refresh();
}

void UIRect::GetWorldCorners(glm::vec3 corners[4]) {
  Refresh();
  const glm::mat4 m = transform().localToWorldMatrix();
  const glm::vec4 r = rect();
  const glm::vec2 p[4] = {{r.x, r.y}, {r.x, r.y + r.w}, {r.x + r.z, r.y + r.w}, {r.x + r.z, r.y}};
  for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(m * glm::vec4(p[i], 0.0f, 1.0f));
}

glm::vec2 UIRect::ScreenCenter() {
  glm::vec3 c[4];
  GetWorldCorners(c);
  // The midpoint of opposite corners is the true centre, wherever the pivot is.
  return glm::vec2((c[0] + c[2]) * 0.5f);
}

bool UIRect::Contains(glm::vec2 screenPoint) {
  Refresh();
  const glm::mat4 inv = transform().worldToLocalMatrix();
  const glm::vec4 lp = inv * glm::vec4(screenPoint, 0.0f, 1.0f);
  const glm::vec4 r = rect();
  return lp.x >= r.x && lp.x <= r.x + r.z && lp.y >= r.y && lp.y <= r.y + r.w;
}

}  // namespace engine
