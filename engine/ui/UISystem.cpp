/*
 * Lays out the UI trees, builds the draw list and turns pointer input into handler calls. Layout
 * walks the active root canvases in sort order and fills nodes_ from back to front with matrix,
 * clip and inherited alpha; drawing reads that list forwards and hit tests read it backwards, so
 * the topmost graphic wins. The walk also records what it read in seen_, and LayoutIfChanged
 * compares the live tree with that record to skip a needless repeat. Code that reads nodes_ must
 * bring the layout up to date first.
 */
#include "engine/ui/UISystem.h"

// Sections: [SECTION] canvases; the change check (LayoutIfChanged); layout: the tree walk; hit
// tests and clicks; input delivery and the frame.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIDrawBuilder.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRectMask.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiPathRegistry.h"

namespace engine {
namespace {

glm::vec4 Intersect(glm::vec4 a, glm::vec4 b) {  // (x, y, w, h); w 0 means unlimited
  if (a.z <= 0.0f) return b;
  if (b.z <= 0.0f) return a;
  // For (0, 0, 100, 100) and (50, 20, 100, 40) the result is (50, 20, 50, 40).
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  // An empty intersection keeps a tiny positive width so it still clips everything.
  return glm::vec4(x0, y0, std::max(x1 - x0, 1e-4f), std::max(y1 - y0, 0.0f));
}

bool InClip(glm::vec4 clip, glm::vec2 p) {
  return clip.z <= 0.0f || (p.x >= clip.x && p.x <= clip.x + clip.z && p.y >= clip.y && p.y <= clip.y + clip.w);
}

// Answers from the live ancestors rather than the last layout, since a handler may have switched a
// group in between. One enabled group with interactable off, on the object itself or anywhere
// above, is enough to refuse.
bool GroupsInteractable(const SceneObject* o) {
  for (; o; o = o->parent())
    if (UICanvasGroup* g = o->GetComponent<UICanvasGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace

UISystem::UISystem() {
  if (!UiPathRegistry::HasClicker()) {
    // Captures nothing and finds the system through the element's scene at call time, so the
    // clicker is not tied to the life of this UISystem.
    UiPathRegistry::SetClicker([](SceneObject& element, std::string& error) {
      Scene* s = element.scene();
      if (!s) {
        error = "the UI element '" + element.name() + "' is not in a live scene";
        return false;
      }
      return s->System<UISystem>().Click(element, &error);
    });
  }
  pointers_.resize(4);
}

UISystem::~UISystem() = default;

// [SECTION] canvases
void UISystem::AddCanvas(UICanvas* canvas) {
  // A canvas listed twice would be walked twice, giving doubled nodes and doubled drawing.
  for (auto& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
  canvasesDirty_ = true;
}

void UISystem::RemoveCanvas(UICanvas* canvas) {
  std::erase_if(canvases_, [canvas](const Ref<UICanvas>& c) { return !c.alive() || c.get() == canvas; });
}

void UISystem::SortCanvases() {
  // Dead references go first because the sort below reads sortOrder through each entry.
  std::erase_if(canvases_, [](const Ref<UICanvas>& c) { return !c.alive(); });
  // Insertion sort: stable and allocation-free; the list is short and nearly sorted.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1].get()->sortOrder > canvases_[j].get()->sortOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
}

// [SECTION] the change check (LayoutIfChanged)
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  // One FNV-style step on whole words: cheap, and order matters.
  return (h ^ v) * 0x100000001b3ull + (h >> 29);
}

// Takes the exact bit pattern, so any change of value counts. 0.0 and -0.0 differ as well, which
// costs an extra layout at worst.
uint64_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// Covers what Layout depends on outside the walked trees: screen size, canvas order, which
// canvases are on and the world matrix above them. The result depends on list order, so sort the
// canvases before calling it.
uint64_t UISystem::CanvasesStamp() {
  uint64_t h = Mix(static_cast<uint64_t>(Screen::width), static_cast<uint64_t>(Screen::height));
  for (auto& ref : canvases_) {
    UICanvas* canvas = ref.get();
    h = Mix(h, reinterpret_cast<uintptr_t>(canvas));
    if (!canvas) continue;
    const bool on = canvas->isActiveAndEnabled() && canvas->isRoot();
    // Doubling frees the low bit for the switch: order 3 gives 7 when on and 6 when off. The cast
    // to 32 bits first keeps a negative order from overflowing.
    h = Mix(h, static_cast<uint64_t>(static_cast<uint32_t>(canvas->sortOrder)) * 2 + (on ? 1 : 0));
    if (!on) continue;
    // A canvas under a plain object follows that object's world matrix.
    if (Transform* pt = canvas->gameObject()->transform().parent()) {
      const glm::mat4 m = pt->localToWorldMatrix();
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) h = Mix(h, Bits(m[c][r]));
    }
  }
  return h;
}

// Type and switches are hashed along with the address, because a component could be freed and one
// of another kind placed at the same address.
uint64_t UISystem::ComponentsStamp(const SceneObject& o) {
  uint64_t h = o.components().size();
  for (const auto& up : o.components()) {
    const Component* c = up.get();
    h = Mix(h, reinterpret_cast<uintptr_t>(c));
    static_assert(alignof(std::type_info) >= 4, "type_info addresses must leave two low bits free");
    // type_info objects are word-aligned: the low bits carry the switches.
    h = Mix(h, reinterpret_cast<uintptr_t>(&typeid(*c)) | (c->enabled() ? 2u : 0u) | (c->isDestroyed() ? 1u : 0u));
  }
  return h;
}

// Holds the values that Walk reads from the object's parts. If Walk starts to read another
// property, add it here, or a change to it will not cause a new layout. The mask and the graphic
// have no entry because Walk reads just their enabled switch, which ComponentsStamp already
// covers.
uint64_t UISystem::StateStamp(const SceneObject& o, const Seen& p) {
  uint64_t h = o.transform().version();
  if (p.rect) h = Mix(h, p.rect->version());
  if (p.view)
    h = Mix(Mix(h, static_cast<uint64_t>(p.view->state()) * 2 + (p.view->enabled() ? 1 : 0)), Bits(p.view->alpha()));
  if (p.group)
    h = Mix(Mix(h, Bits(p.group->alpha)), (p.group->interactable ? 2u : 0u) + (p.group->blocksRaycasts ? 1u : 0u));
  if (p.button) h = Mix(h, p.button->interactable ? 1u : 0u);
  return h;
}

// Replays the walk's parent-first order against seen_, with next as the shared cursor: one entry
// is used up per object visited. The order here must match Walk exactly, or entries would be
// compared with the wrong objects.
bool UISystem::Unchanged(SceneObject& o, size_t& next) const {
  if (next >= seen_.size()) return false;
  const Seen& s = seen_[next++];
  if (s.object.get() != &o || s.active != o.activeSelf()) return false;
  // An inactive object was recorded without parts or children, so matching the switch settles it.
  if (!s.active) return true;
  // The components first: only when they are the same may the remembered parts be read.
  if (ComponentsStamp(o) != s.components || StateStamp(o, s) != s.state) return false;
  // The walk stopped at a hidden view, so no child entries follow, and changes below it cannot
  // matter until the view itself changes.
  if (!s.descended) return true;
  const auto& children = o.children();
  if (children.size() != s.children) return false;
  for (const auto& child : children)
    if (!Unchanged(*child, next)) return false;
  return true;
}

void UISystem::LayoutIfChanged() {
  if (laidOut_) {
    SortCanvases();
    bool same = CanvasesStamp() == canvasesStamp_;
    size_t next = 0;
    for (auto& ref : canvases_) {
      if (!same) break;
      UICanvas* canvas = ref.get();
      if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRoot()) continue;
      SceneObject& o = *canvas->gameObject();
      if (!o.GetComponent<UIRect>()) continue;
      same = Unchanged(o, next);
    }
    // Leftover entries mean the last layout walked more than this check did, for example when the
    // last canvas has since lost its UIRect and was skipped above.
    if (same && next == seen_.size()) return;
  }
  Layout();
}

// [SECTION] layout: the tree walk
void UISystem::Layout() {
  SortCanvases();
  ++layoutCount_;
  laidOut_ = true;
  seen_.clear();
  // Taken after sorting, as in LayoutIfChanged, so both stamps hash the canvases in the same
  // order.
  canvasesStamp_ = CanvasesStamp();
  nodes_.clear();
  for (auto& ref : canvases_) {
    UICanvas* canvas = ref.get();
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRoot()) continue;
    SceneObject& o = *canvas->gameObject();
    UIRect* rect = o.GetComponent<UIRect>();
    if (!rect) continue;
    // Must come before Walk, which skips ApplyLayout for a root canvas and relies on the size and
    // Transform being set already.
    canvas->ApplyScreen(*rect);
    Transform* pt = o.transform().parent();
    const glm::mat4 parentWorld = pt ? pt->localToWorldMatrix() : glm::mat4(1.0f);
    // The root starts fully opaque, with both switches on and a zero clip, which means unlimited.
    Walk(o, rect->size(), rect->pivot(), parentWorld, 1.0f, true, true, glm::vec4(0.0f));
  }
}

namespace {

// The UI components of one object, found in one pass over its components (the tree walk runs
// several times a frame; a dynamic_cast per kind and object would dominate its cost).
struct Parts {
  UIRect* rect = nullptr;
  UIGraphic* graphic = nullptr;
  UIView* view = nullptr;
  UICanvasGroup* group = nullptr;
  UIRectMask* mask = nullptr;
  UIButton* button = nullptr;
  UICanvas* canvas = nullptr;
};

enum class Kind : uint8_t { kOther, kRect, kGraphic, kButton, kView, kGroup, kMask, kCanvas };

// Compares exact classes. A class derived from UIButton or UIView is not recognised as one and
// needs its own line here, while other classes derived from UIGraphic are caught by the cast at
// the end.
Kind KindOfType(const std::type_info& t, Component* c) {
  if (t == typeid(UIRect)) return Kind::kRect;
  if (t == typeid(UIImage) || t == typeid(UIText)) return Kind::kGraphic;
  if (t == typeid(UIButton)) return Kind::kButton;
  if (t == typeid(UIView)) return Kind::kView;
  if (t == typeid(UICanvasGroup)) return Kind::kGroup;
  if (t == typeid(UIRectMask)) return Kind::kMask;
  if (t == typeid(UICanvas)) return Kind::kCanvas;
  // Graphics of other kinds (rare) need the slow check.
  return dynamic_cast<UIGraphic*>(c) ? Kind::kGraphic : Kind::kOther;
}

// The kind of a component's class, remembered by its type_info: comparing type_infos by name
// (a string compare for every miss) and the cast for other graphics cost more than the rest of
// the walk. The UI runs on the main thread only; a full table is searched, never grown.
Kind KindOf(Component* c) {
  struct Entry {
    const std::type_info* type;
    Kind kind;
  };
  static std::array<Entry, 128> table{};
  static size_t used = 0;
  const std::type_info& t = typeid(*c);
  for (size_t i = 0; i < used; ++i)
    if (table[i].type == &t) return table[i].kind;
  const Kind k = KindOfType(t, c);
  // Once the table is full, an unlisted class is classified afresh at each call: slower, with the
  // same answer.
  if (used < table.size()) table[used++] = {&t, k};
  return k;
}

// The first live component of a kind wins and later ones are ignored. The static casts rely on
// KindOf having established the class.
void Gather(const SceneObject& o, Parts& p) {
  for (const auto& up : o.components()) {
    Component* c = up.get();
    if (c->isDestroyed()) continue;
    switch (KindOf(c)) {
      case Kind::kRect:
        if (!p.rect) p.rect = static_cast<UIRect*>(c);
        break;
      case Kind::kGraphic:
        if (!p.graphic) p.graphic = static_cast<UIGraphic*>(c);
        break;
      case Kind::kButton:
        if (!p.button) p.button = static_cast<UIButton*>(c);
        break;
      case Kind::kView:
        if (!p.view) p.view = static_cast<UIView*>(c);
        break;
      case Kind::kGroup:
        if (!p.group) p.group = static_cast<UICanvasGroup*>(c);
        break;
      case Kind::kMask:
        if (!p.mask) p.mask = static_cast<UIRectMask*>(c);
        break;
      case Kind::kCanvas:
        if (!p.canvas) p.canvas = static_cast<UICanvas*>(c);
        break;
      case Kind::kOther:
        break;
    }
  }
}

}  // namespace

// Lays out one object, then its children, passing down the state they inherit. An object's node is
// added before those of its children, so children are drawn over their parent and are hit first.
void UISystem::Walk(SceneObject& o, glm::vec2 parentSize, glm::vec2 parentPivot, const glm::mat4& parentWorld,
                    float alpha, bool interactable, bool raycast, glm::vec4 clip) {
  const size_t seenAt = seen_.size();
  // Recorded even when inactive, so that switching the object on is noticed by the next check.
  seen_.push_back(Seen{Ref<SceneObject>(&o), 0, 0, 0, o.activeSelf(), false, nullptr, nullptr, nullptr, nullptr});
  if (!o.activeSelf()) return;
  Parts parts;
  Gather(o, parts);
  UIRect* rect = parts.rect;
  if (rect && !(parts.canvas && parts.canvas->isRoot()))
    rect->ApplyLayout(parentSize, parentPivot);  // a root canvas placed itself
  // Read after ApplyLayout, which may just have written the local position this matrix is built
  // from.
  const glm::mat4 world = parentWorld * o.transform().localMatrix();
  if (rect) rect->SetCachedWorld(world);
  {
    // What this layout read of the object, taken before the button's look may press-scale it.
    Seen& s = seen_[seenAt];
    s.rect = rect;
    s.view = parts.view;
    s.group = parts.group;
    s.button = parts.button;
    s.components = ComponentsStamp(o);
    // Also taken after ApplyLayout, so the layout's own write to the Transform is not mistaken for
    // a change next time.
    s.state = StateStamp(o, s);
    s.children = static_cast<uint32_t>(o.children().size());
  }

  if (UIView* v = parts.view; v && v->enabled()) {
    // Leaves descended false, which tells Unchanged that no child entries follow.
    if (!v->IsVisible()) return;
    alpha *= std::clamp(v->alpha(), 0.0f, 1.0f);
    if (!v->acceptsPointers()) raycast = false;
  }
  if (UICanvasGroup* g = parts.group; g && g->enabled()) {
    // Alphas multiply down the tree: a view at 0.5 with a group at 0.4 gives 0.2 here and for the
    // children.
    alpha *= g->alpha;
    // Both switches can only be turned off on the way down; a group further below cannot give back
    // what one above took away.
    interactable = interactable && g->interactable;
    raycast = raycast && g->blocksRaycasts;
  }
  if (rect && parts.mask && parts.mask->enabled()) {
    const glm::vec4 r = rect->rect();
    // Builds the box around the four transformed corners, so a rotated mask clips to more than its
    // own outline: a 100 x 100 square turned by 45 degrees gives a box about 141 wide.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (glm::vec2 c :
         {glm::vec2(r.x, r.y), glm::vec2(r.x, r.y + r.w), glm::vec2(r.x + r.z, r.y + r.w), glm::vec2(r.x + r.z, r.y)}) {
      const glm::vec2 sp = ToScreen(world, c);
      lo = glm::min(lo, sp);
      hi = glm::max(hi, sp);
    }
    // Narrowed before the node is made, so a mask also clips the graphic on its own object.
    clip = Intersect(clip, glm::vec4(lo, std::max(hi.x - lo.x, 1e-4f), std::max(hi.y - lo.y, 0.0f)));
  }
  // Called after the group was read, so a group on the button itself counts too. A scale set here
  // shows from the next layout on, because world is already computed.
  if (UIButton* b = parts.button; b && b->enabled()) b->ApplyLook(interactable);
  UIGraphic* g = parts.graphic;
  // The 2 x 2 determinant is the area scale on screen: a uniform scale of 1e-5 gives 1e-10 and the
  // graphic is left out of drawing and hit tests. The children are still walked.
  if (rect && g && g->enabled() && std::fabs(world[0][0] * world[1][1] - world[0][1] * world[1][0]) > 1e-9f) {
    Node n;
    n.object = &o;
    n.rect = rect;
    n.graphic = g;
    n.ctx.world = world;
    n.ctx.clip = clip;
    n.ctx.alpha = alpha;
    // The length of the transformed x axis, so rotation does not affect it; under uneven scaling
    // the horizontal scale counts.
    n.ctx.pixelScale = glm::length(glm::vec2(world[0]));
    n.raycast = raycast;
    n.inverseReady = false;
    nodes_.push_back(n);
  }
  // An object without a rectangle hands its parent's frame on, as UIRect::ParentFrame does. The
  // two must agree, or a Refresh would place children differently from the walk.
  const glm::vec2 size = rect ? rect->size() : parentSize;
  const glm::vec2 pivot = rect ? rect->pivot() : parentPivot;
  seen_[seenAt].descended = true;
  for (const auto& child : o.children()) Walk(*child, size, pivot, world, alpha, interactable, raycast, clip);
}

// [SECTION] hit tests and clicks
SceneObject* UISystem::HitNode(glm::vec2 p) {
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& n = nodes_[i];
    // n.raycast was inherited at layout time, but the graphic's own switches are read live, so
    // raycastTarget needs no place in the stamps.
    if (!n.raycast || !n.graphic->raycastTarget || !n.graphic->enabled()) continue;
    if (!InClip(n.ctx.clip, p)) continue;
    // The full determinant also catches a zero z scale, which passes the flat test in Walk but
    // leaves the matrix without an inverse.
    if (std::fabs(glm::determinant(n.ctx.world)) < 1e-12f) continue;  // scaled to nothing
    // The inverse is worked out at the first test that needs it and kept until the next layout
    // rebuilds the nodes.
    if (!n.inverseReady) {
      n.inverse = glm::inverse(n.ctx.world);
      n.inverseReady = true;
    }
    const glm::vec4 lp = n.inverse * glm::vec4(p, 0.0f, 1.0f);
    const glm::vec4 r = n.rect->rect();
    if (lp.x >= r.x && lp.x <= r.x + r.z && lp.y >= r.y && lp.y <= r.y + r.w) return n.object;
  }
  return nullptr;
}

SceneObject* UISystem::HitTest(glm::vec2 screenPoint) {
  LayoutIfChanged();
  return HitNode(screenPoint);
}

// Finds the nearest object at or above the hit that takes pointers. A button that is not
// interactable still counts, so it absorbs the press instead of passing it to a handler further
// up.
SceneObject* UISystem::HandlerOf(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->parent()) {
    if (UIButton* b = o->GetComponent<UIButton>(); b && b->isActiveAndEnabled()) return o;
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && !h->isDestroyed() && h->isActiveAndEnabled()) return o;
    // Tested after the canvas object's own components, so a handler on the root canvas can answer
    // but one above it cannot.
    if (UICanvas* cv = o->GetComponent<UICanvas>(); cv && cv->isRoot()) break;
  }
  return nullptr;
}

SceneObject* UISystem::HandlerAt(glm::vec2 screenPoint) {
  return HandlerOf(HitTest(screenPoint));
}

glm::vec2 UISystem::ScreenCenterOf(const SceneObject& element) {
  UIRect* r = element.GetComponent<UIRect>();
  if (!r) return glm::vec2(element.transform().position());
  return r->ScreenCenter();
}

// Sends a tap at the element's centre through Input instead of calling the button, so a click from
// code passes the same hit test as a finger. True means the tap was issued, not that a handler
// acted on it.
bool UISystem::Click(SceneObject& element, std::string* error) {
  if (!TakesClick(element, error)) return false;
  Input::Tap(ScreenCenterOf(element));
  return true;
}

bool UISystem::TakesClick(SceneObject& element, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const std::string& name = element.name();
  if (element.isDestroyed()) return fail("the UI element '" + name + "' has been destroyed");
  if (!element.activeInHierarchy()) return fail("the UI element '" + name + "' is inactive");
  if (!element.GetComponent<UIRect>()) return fail("the UI element '" + name + "' has no UIRect");
  // HitNode reads the stored nodes, so they must be current before the centre is tested.
  LayoutIfChanged();
  const glm::vec2 c = ScreenCenterOf(element);
  if (c.x < 0.0f || c.y < 0.0f || c.x > static_cast<float>(Screen::width) || c.y > static_cast<float>(Screen::height))
    return fail("the UI element '" + name + "' is off screen");
  SceneObject* hit = HitNode(c);
  if (!hit)
    return fail("nothing takes pointers at the centre of '" + name +
                "' (hidden view, no raycast target, or shrunk to nothing)");
  SceneObject* expected = HandlerOf(&element);
  SceneObject* got = HandlerOf(hit);
  // Handlers are compared rather than objects: hitting a button's label is fine, since label and
  // button lead to the same handler. If the element has no handler, the hit must be the element
  // itself or something below it.
  const bool inside = hit == &element || hit->IsChildOf(&element);
  if (got != expected || (!expected && !inside))
    return fail("the UI element '" + name + "' is covered by '" + hit->name() + "'");
  // A button that is not interactable still wins the hit test, so it needs this separate refusal.
  if (expected)
    if (UIButton* b = expected->GetComponent<UIButton>(); b && !b->IsInteractable(GroupsInteractable(expected)))
      return fail("the button '" + expected->name() + "' is not interactable");
  return true;
}

// [SECTION] input delivery and the frame
UISystem::PointerState& UISystem::StateFor(int pointerId) {
  // Looks for the pointer's own slot, then for an unused one with a negative id, and grows the
  // list last. Do not hold the returned reference across another call.
  for (auto& p : pointers_)
    if (p.id == pointerId) return p;
  for (auto& p : pointers_)
    if (p.id < 0) {
      p.id = pointerId;
      return p;
    }
  pointers_.push_back({});
  pointers_.back().id = pointerId;
  return pointers_.back();
}

void UISystem::SendEnterExit(PointerState& st, SceneObject* now, const glm::vec2& pos) {
  SceneObject* before = st.hovered.get();
  if (before == now) return;
  PointerEventData e;
  e.position = pos;
  e.pressPosition = st.pressPosition;
  e.pointerId = st.id;
  // The old object hears the exit before the new one hears the enter. If the old one was destroyed
  // meanwhile, it reads as null and the exit is skipped.
  if (before) {
    handlers_.clear();
    before->GetComponents<PointerHandler>(handlers_);
    for (PointerHandler* h : handlers_)
      if (h->isActiveAndEnabled()) h->OnPointerExit(e);
  }
  st.hovered = Ref<SceneObject>(now);
  if (now) {
    handlers_.clear();
    now->GetComponents<PointerHandler>(handlers_);
    for (PointerHandler* h : handlers_)
      if (h->isActiveAndEnabled()) h->OnPointerEnter(e);
  }
}

void UISystem::Deliver(const PointerInput& in) {
  PointerState& st = StateFor(in.pointerId);
  SceneObject* target = HandlerOf(HitNode(in.position));
  // Set before SendEnterExit, which copies the press position into its events.
  if (in.action == PointerAction::Down) st.pressPosition = in.position;
  // Hover is updated for all actions; one that is neither Down nor Up needs nothing further.
  SendEnterExit(st, target, in.position);
  PointerEventData e;
  e.position = in.position;
  e.pressPosition = st.pressPosition;
  e.pointerId = in.pointerId;
  if (in.action == PointerAction::Down) {
    // Stored even when null, so a press on empty space cannot leave an earlier target to be
    // clicked on release.
    st.pressed = Ref<SceneObject>(target);
    if (!target) return;
    handlers_.clear();
    target->GetComponents<PointerHandler>(handlers_);
    for (PointerHandler* h : handlers_)
      if (h->isActiveAndEnabled()) h->OnPointerDown(e);
    if (UIButton* b = target->GetComponent<UIButton>(); b && b->IsInteractable(GroupsInteractable(target)))
      b->PointerDown();
  } else if (in.action == PointerAction::Up) {
    // The release goes to the object that took the press, even if the pointer has since slid off
    // it.
    SceneObject* pressed = st.pressed.get();
    st.pressed.Reset();
    if (!pressed) return;
    handlers_.clear();
    pressed->GetComponents<PointerHandler>(handlers_);
    for (PointerHandler* h : handlers_)
      if (h->isActiveAndEnabled()) h->OnPointerUp(e);
    UIButton* b = pressed->GetComponent<UIButton>();
    // Not tied to IsInteractable, so a button disabled during the press is still released.
    if (b) b->PointerUp();
    // A click needs press and release on the same handler; sliding off before letting go cancels
    // it.
    if (pressed != target) return;
    // Handlers may have changed the tree during the up; re-read them.
    handlers_.clear();
    pressed->GetComponents<PointerHandler>(handlers_);
    for (PointerHandler* h : handlers_)
      if (h->isActiveAndEnabled()) h->OnPointerClick(e);
    b = pressed->GetComponent<UIButton>();
    // Checked again here because the handlers just called may have disabled the button or a group
    // above it.
    if (b && b->IsInteractable(GroupsInteractable(pressed))) b->Click();
  }
}

void UISystem::ProcessInput() {
  Input::Take(events_);
  // A frame without input returns before the layout check, so it costs no tree comparison.
  if (events_.empty()) return;
  LayoutIfChanged();
  for (const PointerInput& e : events_) {
    Deliver(e);
    // A handler may have shown, hidden or moved things; the next event sees the new layout.
    if (&e != &events_.back()) LayoutIfChanged();
  }
  events_.clear();
}

void UISystem::OnFrameBegin() {
  ProcessInput();
}

void UISystem::OnLateUpdate() {
  // Cleared before the early return, so no old picture stays in the list when drawing is off.
  drawList_.Clear();
  // With nothing to draw the frame-end layout has no reader: every place that reads the layout
  // lays out first (input delivery, Click, HitTest, and UIRect's own corner and contains queries
  // refresh their chain), so the tree is laid out only when something looks at it.
  if (!buildDrawList) return;
  // Runs in full even if nothing changed, so enabled buttons that the walk reaches get their look
  // applied before drawing.
  Layout();
  // World texts share the display font; hand it to them the first time anything is drawn.
  if (!WorldText::layout) Fonts::InstallWorldTextLayout();
  UIDrawBuilder out(drawList_);
  for (Node& n : nodes_)
    if (n.graphic->enabled()) n.graphic->Populate(out, *n.rect, n.ctx);
}

}  // namespace engine
