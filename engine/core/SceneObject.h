#pragma once
// A node of the scene: a name, an active flag, a layer, a transform, components and children.
// Objects are owned by their parent (or by the scene for roots, or by the template library);
// refer to them with Ref<SceneObject>, never by keeping a raw pointer across frames.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Active flag of this object alone, and the effective state (this and every ancestor active).
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31
  void SetLayerRecursively(int layer);

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  SceneObject* child(int i) const { return children_[static_cast<size_t>(i)].get(); }
  int siblingIndex() const;
  // Moves this object under a new parent (nullptr: a root of its scene). Keeps the world pose
  // when worldPositionStays, otherwise keeps the local pose.
  void SetParent(SceneObject* newParent, bool worldPositionStays = true);
  // Creates a child (in this object's scene, or in its template tree).
  SceneObject* AddChild(std::string name);
  // Direct child by name, or a path "a/b/c" of child names.
  SceneObject* Find(std::string_view path) const;
  // Depth-first search of the subtree (this object included) for a name.
  SceneObject* FindInChildren(std::string_view name, bool includeInactive = true);
  bool IsChildOf(const SceneObject* ancestor) const;
  // Counts the moves of any object under another parent (SetParent), in every scene: what was
  // learnt of the ancestor chains of objects still alive stays true while it stands still (an
  // object freed takes its subtree with it).
  static uint64_t hierarchyRevision() { return hierarchyRevision_; }

  // The scene it lives in; nullptr for template trees and detached objects.
  Scene* scene() const { return scene_; }
  bool isTemplate() const { return scene_ == nullptr; }
  bool isDestroyed() const { return destroyPending_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponentCopy(std::unique_ptr<Component> c) { return Attach(std::move(c)); }
  // Room for `more` children beyond what the list has room for now (a level's build makes it for
  // what a fight will put under the object, so that SetParent then needs no trip to the heap).
  void ReserveChildren(size_t more) { children_.reserve(children_.capacity() + more); }
  // Instantiate's use: adopt a detached copy as the last child.
  void AdoptChildForClone(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    Unquiet();
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // This object first, then its subtree in hierarchy order (depth-first pre-order).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitConst(includeInactive, [&](const SceneObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitConst(includeInactive, [&](const SceneObject& o) {
      o.GetComponents<T>(out);
      return true;
    });
    return out;
  }
  // GetComponentsInChildren without the list: fn(T&) for each, in the same order. fn must not
  // change the tree below.
  template <class T, class Fn>
  void ForEachComponentInChildren(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeSelf_) return;
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
    for (auto& child : children_) child->ForEachComponentInChildren<T>(includeInactive, fn);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Pre-order walk of the subtree; the visitor returns false to stop. Inactive subtrees are
  // skipped unless includeInactive.
  void Visit(bool includeInactive, const std::function<bool(SceneObject&)>& fn);
  void VisitConst(bool includeInactive, const std::function<bool(const SceneObject&)>& fn) const;

  const LifePtr& life() const { return life_; }

 private:
  static inline uint64_t hierarchyRevision_ = 0;
  friend class Scene;
  friend class Component;
  friend class Transform;

  Component* Attach(std::unique_ptr<Component> c);
  void PropagateActive();  // sends component callbacks after an effective-state change
  void SetSceneRecursive(Scene* s);
  std::unique_ptr<SceneObject> DetachFromParent();
  bool VisitImpl(bool includeInactive, const std::function<bool(SceneObject&)>& fn);
  bool VisitConstImpl(bool includeInactive, const std::function<bool(const SceneObject&)>& fn) const;

  std::string name_;
  Transform transform_;
  bool activeSelf_ = true;
  int layer_ = 0;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  LifePtr life_;
  bool destroyPending_ = false;
  // Nothing in this subtree has a frame phase (found by the scene's last walk of it): the frame
  // lists skip it. A component or a child added anywhere below clears it here and above.
  bool quiet_ = false;
  void Unquiet() {
    for (SceneObject* o = this; o && o->quiet_; o = o->parent_) o->quiet_ = false;
  }
};

// ---- Ref<T> out-of-line parts (need the full types) ----

inline void RefBase::BindObject(SceneObject* o) {
  if (!o) return;
  base_ = o;
  life_ = o->life();
  kind_ = Kind::Object;
}
inline void RefBase::BindComponent(Component* c) {
  if (!c) return;
  base_ = c;
  life_ = c->life();
  kind_ = Kind::Component;
}

template <class T>
void Ref<T>::Assign(T* target) {
  if constexpr (std::is_base_of_v<Component, T>) {
    BindComponent(static_cast<Component*>(target));
  } else if constexpr (std::is_same_v<T, SceneObject>) {
    BindObject(target);
  } else if constexpr (std::is_same_v<T, Transform>) {
    BindObject(target ? target->gameObject() : nullptr);
  } else {
    static_assert(sizeof(T) == 0, "Ref<T> targets a component, a SceneObject or a Transform");
  }
}

template <class T>
T* Ref<T>::get() const {
  void* p = rawAlive();
  if (!p) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>) {
    return static_cast<T*>(static_cast<Component*>(p));
  } else if constexpr (std::is_same_v<T, SceneObject>) {
    return static_cast<SceneObject*>(p);
  } else {
    return &static_cast<SceneObject*>(p)->transform();
  }
}

}  // namespace engine
