/*
 * Fits a root canvas to the screen and keeps it registered with the scene's UISystem while
 * enabled. ScaleFor is the basis: canvasSize divides the screen by that factor and ApplyScreen
 * writes both results, so scale times size gives the screen's pixels again.
 */
#include "engine/ui/UICanvas.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"

namespace engine {

float UICanvas::ScaleFor(glm::vec2 screen, glm::vec2 reference) {
  // Falling back to 1 also protects canvasSize, which divides by this result.
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  // The smaller ratio wins: a 2160 x 2400 screen gives min(2, 1.25) = 1.25, and the canvas becomes
  // 1728 x 1920 units.
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

float UICanvas::scaleFactor() const {
  return ScaleFor(glm::vec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height)),
                  referenceResolution);
}

glm::vec2 UICanvas::canvasSize() const {
  return glm::vec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height)) / scaleFactor();
}

bool UICanvas::isRoot() const {
  for (SceneObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
    if (p->GetComponent<UIRect>()) return false;
  return true;
}

void UICanvas::ApplyScreen(UIRect& ownRect) {
  const float s = scaleFactor();
  Transform& t = transform();
  const glm::vec3 scale(s, s, 1.0f);
  const glm::vec3 centre(static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.5f, 0.0f);
  // Each value is compared first, so an unchanged screen causes no transform writes.
  if (t.localScale() != scale) t.SetLocalScale(scale);
  if (t.localRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // Under a parent the world position is set, so the parent's own offset does not move the canvas
  // off the screen's centre.
  if (gameObject()->parent()) {
    if (t.position() != centre) t.SetPosition(centre);
  } else if (t.localPosition() != centre) {
    t.SetLocalPosition(centre);
  }
  ownRect.SetDrivenSize(canvasSize());
}

UICanvas* UICanvas::AddTo(SceneObject& object, int sortOrder) {
  if (!object.GetComponent<UIRect>()) object.AddComponent<UIRect>();
  UICanvas* c = object.AddComponent<UICanvas>();
  c->sortOrder = sortOrder;
  if (UIRect* r = object.GetComponent<UIRect>()) r->Refresh();
  return c;
}

UICanvas* UICanvas::Create(Scene& scene, const std::string& name, int sortOrder, SceneObject* parent) {
  SceneObject* o = scene.CreateObject(name, parent);
  return AddTo(*o, sortOrder);
}

void UICanvas::OnEnable() {
  if (Scene* s = scene()) s->System<UISystem>().AddCanvas(this);
}

// Looks the system up with a null check, so disabling copes with a scene that has no UISystem.
void UICanvas::OnDisable() {
  if (Scene* s = scene())
    if (UISystem* ui = s->FindSystem<UISystem>()) ui->RemoveCanvas(this);
}

}  // namespace engine
