#pragma once
// Base of everything attached to a scene object.
//
// Lifecycle, all on the main thread:
//   Awake       once, the first time the object is active in the scene
//   OnEnable    each time the component becomes enabled and its object active
//   Start       once, before its first Update
//   FixedUpdate every physics step; Update every frame; LateUpdate after every Update
//   OnDisable   each time it stops being enabled and active (its routines stop here)
//   OnDestroy   once, at the end of the frame in which it (or its object) was destroyed
//
// Every concrete component puts ENGINE_COMPONENT(ClassName) in its body: it gives the type name
// for logs and traces and the copy used by Instantiate (the copy constructor; Refs into the
// copied tree are remapped afterwards, channels start with no handlers).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Scene;
class Transform;

class Component {
 public:
  Component() : life_(std::make_shared<LifeToken>()) {}
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual const char* TypeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;

  SceneObject* gameObject() const { return owner_; }
  Transform& transform() const;
  const std::string& name() const;
  Scene* scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, its object active in the hierarchy, and part of the live scene (not a template).
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

  // Timed routines owned by this component.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();
  int runningRoutineCount() const { return routineCount_; }

  const LifePtr& life() const { return life_; }

  // The frame callbacks a class overrides: the frame loop calls a component only in those
  // phases (a class that overrides none of them costs the loop nothing). ENGINE_COMPONENT fills
  // it in from the class itself; a class that defines TypeName by hand gets every phase.
  enum FramePhase : uint8_t { kStartPhase = 1, kFixedUpdatePhase = 2, kUpdatePhase = 4, kLateUpdatePhase = 8 };
  static constexpr uint8_t kAllFramePhases = 15;
  virtual uint8_t FramePhases() const { return kAllFramePhases; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class RoutineScheduler;

  void RefreshActive();  // sends Awake / OnEnable / OnDisable as the effective state changed
  void DoDestroy();      // end of frame

  SceneObject* owner_ = nullptr;
  LifePtr life_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable sent, OnDisable not yet
  bool destroyed_ = false;
  bool destroyPending_ = false;
  uint8_t framePhases_ = kFramePhasesUnknown;  // FramePhases(), asked once by the scene
  int routineCount_ = 0;
  static constexpr uint8_t kFramePhasesUnknown = 0x80;
};

// The phases a class overrides, from the types of &Class::Start etc.: such a pointer names the
// class of the last override, and is a member pointer of Component only while nobody overrides.
template <class Start, class Fixed, class Update, class Late>
constexpr uint8_t FramePhasesOf() {
  using Base = void (Component::*)();
  return (std::is_same_v<Start, Base> ? 0 : Component::kStartPhase) |
         (std::is_same_v<Fixed, Base> ? 0 : Component::kFixedUpdatePhase) |
         (std::is_same_v<Update, Base> ? 0 : Component::kUpdatePhase) |
         (std::is_same_v<Late, Base> ? 0 : Component::kLateUpdatePhase);
}

}  // namespace engine

#define ENGINE_COMPONENT(Type)                                                                                  \
 public:                                                                                                        \
  static constexpr const char* kTypeName = #Type;                                                               \
  const char* TypeName() const override {                                                                       \
    return kTypeName;                                                                                           \
  }                                                                                                             \
  std::unique_ptr<engine::Component> Clone() const override {                                                   \
    return std::make_unique<Type>(*this);                                                                       \
  }                                                                                                             \
  uint8_t FramePhases() const override {                                                                        \
    /* a subclass without its own ENGINE_COMPONENT may override more: all phases then */                        \
    if (typeid(*this) != typeid(Type)) return kAllFramePhases;                                                  \
    return engine::FramePhasesOf<decltype(&Type::Start), decltype(&Type::FixedUpdate), decltype(&Type::Update), \
                                 decltype(&Type::LateUpdate)>();                                                \
  }
