#pragma once
// The live scene and its frame loop.
//
// Frame order (Tick):
//   1. clock: unscaled and scaled frame time, frame count
//   2. systems' OnFrameBegin (input)
//   3. Start of components that have not started
//   4. fixed steps, as many as scaled time requires: FixedUpdate, then systems' OnFixedStep (physics)
//   5. Update
//   6. routines that are due, in start order
//   7. tweens
//   8. LateUpdate, then systems' OnLateUpdate
//   9. end-of-frame destroy, then systems' OnFrameEnd
// Components and objects created during a frame take part from the next frame on.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"

namespace engine {

class RoutineScheduler;
class TweenManager;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene that Find, Instantiate and the static helpers use. The newest Scene is current.
  static Scene* Current() { return current_; }

  // Creates an object as a root (parent nullptr) or a child. It is active; its components
  // wake as they are added. Build large trees under an inactive root and activate it at the
  // end so that every component finds the whole tree when it wakes.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);

  // Deep copy of a template or a live object. References inside the original tree point into
  // the copy. The copy wakes after it is complete.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent, const glm::vec3& position,
                           const glm::quat& rotation);

  // Takes effect at the end of the frame. Outside a frame it is immediate, unless it is called
  // from a component callback (Awake, OnEnable, a routine...) or a channel handler, which waits
  // for the next frame end.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(SceneObject* object);

  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  // The single component of a type among active objects (hubs are found this way).
  template <class T>
  T* Find(bool includeInactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  SceneObject* FindObject(std::string_view name) const;  // first by hierarchy order, active only

  // Advances one frame by this much real time.
  void Tick(float unscaledDeltaTime);
  bool inFrame() const { return inFrame_; }

  template <class T>
  T& System() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto sys = std::make_unique<T>();
    sys->scene = this;
    T& ref = *sys;
    systems_.emplace(std::type_index(typeid(T)), std::move(sys));
    systemOrder_.push_back(&ref);
    RebuildSystemOrder();
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }

  // Called once per frame after Tick's end-of-frame work, for frame observers (the runner).
  std::vector<std::function<void()>> afterFrame;

 private:
  friend class SceneObject;
  friend class Component;

  // Rebuilds the frame lists when something may have changed them (liveListDirty_).
  void CollectLive();
  void CollectFrom(SceneObject& object);
  void FlushDestroyed();
  void FreeSubtree(SceneObject* object);
  void RebuildSystemOrder();
  void AdoptRoot(std::unique_ptr<SceneObject> root);

  static inline Scene* current_ = nullptr;
  Scene* previous_ = nullptr;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  // Weak, so that an entry whose target was freed meanwhile (a child destroyed along with its
  // parent, a component of a freed object) reads empty instead of dangling.
  std::vector<Ref<SceneObject>> pendingObjects_;
  std::vector<Ref<Component>> pendingComponents_;
  // The frame lists: live components in hierarchy order, each list with those whose class
  // overrides that phase (startList_: not started yet when collected). They are kept between
  // frames and rebuilt only after a component went live, a component or object was freed, or an
  // object moved in the hierarchy; a component that stopped being live stays listed and is
  // skipped, as the loops check every component as they reach it.
  std::vector<Component*> startList_;
  std::vector<Component*> fixedList_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  bool liveListDirty_ = true;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<SceneSystem*> systemOrder_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  double fixedAccumulator_ = 0.0;
  bool inFrame_ = false;
  // Above zero while component callbacks or a destroy flush run outside a frame: a Destroy
  // there waits for the end of the next frame, as the caller may still use the object.
  int deferDepth_ = 0;
  bool immediateDestroyAllowed() const;

  // Marks a stretch of engine-driven callbacks (see deferDepth_).
  struct DeferDestroyScope {
    Scene* scene;
    explicit DeferDestroyScope(Scene* s) : scene(s) {
      if (scene) ++scene->deferDepth_;
    }
    ~DeferDestroyScope() {
      if (scene) --scene->deferDepth_;
    }
    DeferDestroyScope(const DeferDestroyScope&) = delete;
    DeferDestroyScope& operator=(const DeferDestroyScope&) = delete;
  };
};

}  // namespace engine
