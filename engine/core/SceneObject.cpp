/*
 * Keeps the tree of scene objects consistent while objects are switched on and off, moved, given
 * components and searched. Ownership sits in the parent's child list or the scene's root list, and
 * the parent and scene pointers must change together with it. Activation, re-parenting and
 * attaching can each lead to RefreshActive on the affected components, but only for objects in a
 * scene; template trees just store the state. Changes to the tree also mark derived data stale:
 * the transform epoch, the scene's live list and the quiet flags.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(std::string name)
    : name_(std::move(name)), transform_(this), life_(std::make_shared<LifeToken>()) {}

SceneObject::~SceneObject() {
  // Children first, then components, so that nothing outlives its parent.
  children_.clear();
  components_.clear();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!scene_) return;
  Scene::DeferDestroyScope defer(scene_);
  PropagateActive();
}

void SceneObject::PropagateActive() {
  // Index loops: a callback may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->RefreshActive();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PropagateActive();
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("SCENE: layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31");
    return;
  }
  layer_ = layer;
}

void SceneObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (auto& c : children_) c->SetLayerRecursively(layer);
}

int SceneObject::siblingIndex() const {
  if (!parent_) {
    if (!scene_) return 0;
    auto& r = scene_->roots();
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i].get() == this) return static_cast<int>(i);
    return 0;
  }
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return 0;
}

std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
  if (parent_)
    list = &parent_->children_;
  else if (scene_)
    list = &scene_->roots_;
  if (!list) return nullptr;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->get() == this) {
      // Ownership moves out before the erase, as erasing a slot that still held the object would
      // delete it in the middle of this call.
      std::unique_ptr<SceneObject> self = std::move(*it);
      list->erase(it);
      parent_ = nullptr;
      // World matrices cached under the old parent carry an older epoch, so they are checked
      // against the parent chain again before use.
      ++Transform::epoch_;
      return self;
    }
  }
  return nullptr;
}

void SceneObject::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf counts the object itself, so this also turns down making an object its own parent.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("SCENE: cannot parent '" + name_ + "' under its own descendant '" + newParent->name_ + "'");
    return;
  }
  if (!newParent && !scene_) {
    Log::Error("SCENE: '" + name_ + "' is part of a template and cannot become a root");
    return;
  }
  // The world pose has to be read while the old parent chain is intact; after the detach the same
  // calls would leave out the old ancestors.
  const glm::vec3 wp = transform_.position();
  const glm::quat wr = transform_.rotation();
  const glm::vec3 ws = transform_.lossyScale();
  const bool wasActive = activeInHierarchy();
  Scene* targetScene = newParent ? newParent->scene_ : scene_;
  // The hierarchy order of its components changes (or their scene does).
  if (scene_) scene_->liveListDirty_ = true;
  if (targetScene) targetScene->liveListDirty_ = true;
  std::unique_ptr<SceneObject> self = DetachFromParent();
  if (!self) {
    Log::Error("SCENE: '" + name_ + "' is not owned by a scene or a parent and cannot be re-parented");
    return;
  }
  if (newParent) {
    parent_ = newParent;
    ++Transform::epoch_;
    newParent->children_.push_back(std::move(self));
    // The new parent may have been marked quiet while this subtree has components with a frame
    // phase; left quiet, the frame lists would skip them.
    newParent->Unquiet();
  } else if (targetScene) {
    targetScene->roots_.push_back(std::move(self));
  }
  ++hierarchyRevision_;
  SetSceneRecursive(targetScene);
  if (worldPositionStays) {
    transform_.SetPosition(wp);
    transform_.SetRotation(wr);
    glm::vec3 ps = newParent ? newParent->transform_.lossyScale() : glm::vec3(1.0f);
    // The lossy scale is the product of local scales up the chain, so dividing by the parent's
    // restores it: world 6 under a parent of 2 gives local 3. An axis where the parent is 0 takes
    // the world value undivided.
    transform_.SetLocalScale(
        glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  if (scene_ && wasActive != activeInHierarchy()) {
    Scene::DeferDestroyScope defer(scene_);
    PropagateActive();
  }
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  // Takes one name per turn: "a/b" looks for a, then for b among a's children. An empty path
  // returns this object, a trailing slash is ignored, and of children sharing a name only the
  // first is followed, with no return to the others.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindInChildren(std::string_view name, bool includeInactive) {
  SceneObject* found = nullptr;
  Visit(includeInactive, [&](SceneObject& o) {
    if (o.name_ == name) found = &o;
    return found == nullptr;
  });
  return found;
}

SceneObject* SceneObject::AddChild(std::string name) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = child.get();
  raw->parent_ = this;
  raw->scene_ = scene_;
  children_.push_back(std::move(child));
  Unquiet();
  return raw;
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  Unquiet();
  if (scene_) {
    Scene::DeferDestroyScope defer(scene_);  // the caller gets the component back alive
    raw->RefreshActive();
  }
  return raw;
}

void SceneObject::Visit(bool includeInactive, const std::function<bool(SceneObject&)>& fn) {
  VisitImpl(includeInactive, fn);
}

bool SceneObject::VisitImpl(bool includeInactive, const std::function<bool(SceneObject&)>& fn) {
  // True here means carry on: an inactive subtree is left out but its siblings are still visited.
  // Only false from fn ends the whole walk.
  if (!includeInactive && !activeSelf_) return true;
  if (!fn(*this)) return false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (!children_[i]->VisitImpl(includeInactive, fn)) return false;
  return true;
}

void SceneObject::VisitConst(bool includeInactive, const std::function<bool(const SceneObject&)>& fn) const {
  // An active-only walk from an inactive object finds nothing, as the object itself is inactive.
  if (!includeInactive && !activeInHierarchy()) return;
  VisitConstImpl(includeInactive, fn);
}

bool SceneObject::VisitConstImpl(bool includeInactive, const std::function<bool(const SceneObject&)>& fn) const {
  if (!includeInactive && !activeSelf_) return true;
  if (!fn(*this)) return false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (!children_[i]->VisitConstImpl(includeInactive, fn)) return false;
  return true;
}

}  // namespace engine
