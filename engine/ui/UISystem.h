#pragma once
// The UI module of a scene: lays the UI trees out, delivers pointer input and builds the draw
// list. Created on demand by scene.System<UISystem>() (every canvas does so when enabled).
//
// Each frame:
//   OnFrameBegin  lay out, then take engine::Input events and deliver them: hit-test in draw
//                 order (topmost first; only active, enabled raycast-target graphics under views
//                 that are shown and canvas groups that block raycasts), then bubble from the
//                 hit object up to the nearest object with a PointerHandler or a UIButton, which
//                 gets enter/exit/down/up/click. A click is an up over the object that got the
//                 down. Hit elements without a handler above still swallow the pointer.
//   OnLateUpdate  lay out again (after tweens and LateUpdate) and rebuild the draw list, back to
//                 front: canvases by sortOrder, each in hierarchy order. Without a draw list
//                 (headless) this layout is skipped: input delivery, Click and HitTest lay out
//                 before they look, so the tree is laid out only when read, and then only when
//                 something changed since the last layout (LayoutIfChanged).
// Steady state allocates nothing (all lists are kept and reused).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

class SceneObject;
class UICanvas;
class UIRect;
class UIButton;
class UIView;
class UICanvasGroup;
class PointerHandler;

class UISystem : public SceneSystem {
 public:
  UISystem();
  ~UISystem() override;

  int order() const override { return 100; }  // after the other systems' late work (cameras, poses)
  void OnFrameBegin() override;
  void OnLateUpdate() override;

  // The draw list of the last OnLateUpdate (screen pixels, back to front).
  const UIDrawList& drawList() const { return drawList_; }
  bool buildDrawList = true;  // the headless runner may turn drawing off

  // Lays every canvas out now.
  void Layout();
  // Lays out only when something the layout reads has changed since the last one (an object
  // shown, hidden, moved, added or removed, a component enabled or disabled, a rectangle, view,
  // group or button changed, the screen resized); else the last layout stands as it is, exactly
  // what a new one would make. Checking costs a pass over the laid-out objects without the
  // matrices. Input delivery, HitTest, HandlerAt and Click use it; the draw list's layout
  // always lays out (the buttons' looks follow presses that change nothing else).
  void LayoutIfChanged();
  // Layouts made (not the checks that found nothing changed): for tests and benches.
  int64_t layoutCount() const { return layoutCount_; }
  // Takes the pending input events and delivers them now (OnFrameBegin does this).
  void ProcessInput();

  // The topmost element (the object of a raycast-target graphic) under the point, or nullptr.
  SceneObject* HitTest(glm::vec2 screenPoint);
  // The object that would get a press there: the hit element or its nearest handling ancestor.
  SceneObject* HandlerAt(glm::vec2 screenPoint);
  // The same, read from the tree as the last layout left it (no new layout): for a caller that
  // looks at many points in a row while nothing changes, after one Layout().
  SceneObject* HandlerAtAsLaidOut(glm::vec2 screenPoint) { return HandlerOf(HitNode(screenPoint)); }
  bool IsPointerOverUI(glm::vec2 screenPoint) { return HitTest(screenPoint) != nullptr; }
  // Centre of an element's rectangle in screen pixels.
  glm::vec2 ScreenCenterOf(const SceneObject& element);
  // Taps the element's centre through the normal input path (delivered at the next frame's
  // start). Refuses, with a reason, when the element is inactive, hidden, covered by another
  // element or a non-interactable button.
  bool Click(SceneObject& element, std::string* error = nullptr);
  // Whether Click would deliver a tap to the element now (the same checks, no tap).
  bool TakesClick(SceneObject& element, std::string* error = nullptr);

  void AddCanvas(UICanvas* canvas);
  void RemoveCanvas(UICanvas* canvas);
  size_t canvasCount() const { return canvases_.size(); }

 private:
  struct Node {
    SceneObject* object;
    UIRect* rect;
    UIGraphic* graphic;  // nullptr: a rectangle without a graphic (buttons still get their look)
    UIDrawContext ctx;
    bool raycast;  // accepts pointers here (view shown, groups block)
    bool inverseReady;
    glm::mat4 inverse;  // of ctx.world, made by the first hit test that reaches the node
  };
  struct PointerState {
    int id = -1;
    Ref<SceneObject> hovered;
    Ref<SceneObject> pressed;
    glm::vec2 pressPosition{0.0f};
  };

  // What one object of the last layout read: compared by LayoutIfChanged.
  struct Seen {
    // A handle, not an address: an object freed and another made at the same address (pools
    // hand addresses back at once) must not pass for the same.
    Ref<SceneObject> object;
    uint64_t components;  // its components (address, class, enabled, destroyed), folded
    uint64_t state;       // transform and rectangle versions, view, group and button states
    uint32_t children;
    bool active;
    bool descended;  // its children were walked (it is active and not under a hidden view)
    UIRect* rect;
    UIView* view;
    UICanvasGroup* group;
    UIButton* button;
  };

  void SortCanvases();
  uint64_t CanvasesStamp();
  bool Unchanged(SceneObject& o, size_t& next) const;
  static uint64_t ComponentsStamp(const SceneObject& o);
  static uint64_t StateStamp(const SceneObject& o, const Seen& parts);
  void Walk(SceneObject& o, glm::vec2 parentSize, glm::vec2 parentPivot, const glm::mat4& parentWorld, float alpha,
            bool interactable, bool raycast, glm::vec4 clip);
  SceneObject* HitNode(glm::vec2 p);
  static SceneObject* HandlerOf(SceneObject* hit);
  PointerState& StateFor(int pointerId);
  void Deliver(const PointerInput& e);
  void SendEnterExit(PointerState& st, SceneObject* now, const glm::vec2& pos);

  std::vector<Ref<UICanvas>> canvases_;
  std::vector<Node> nodes_;
  std::vector<PointerInput> events_;
  std::vector<PointerHandler*> handlers_;
  std::vector<PointerState> pointers_;
  UIDrawList drawList_;
  bool canvasesDirty_ = true;
  std::vector<Seen> seen_;  // the objects of the last layout, in walk order
  uint64_t canvasesStamp_ = 0;
  bool laidOut_ = false;
  int64_t layoutCount_ = 0;
};

}  // namespace engine
