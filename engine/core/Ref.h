#pragma once
// Weak handles. Every scene object and component owns a life token; a Ref holds the target and a
// weak view of its token, so it reads as empty once the target has been destroyed.
//
// Instantiate copies components with their copy constructors. While a copy is being made, every
// Ref copy-constructed registers itself, and afterwards Refs that pointed into the original tree
// are pointed at the matching part of the copy.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class Transform;

struct LifeToken {};
using LifePtr = std::shared_ptr<LifeToken>;

class RefBase;

// Set by Instantiate for the duration of a copy.
struct RefCloneRecorder {
  // Defined here with its constant initializer, so that every translation unit reads it
  // directly instead of through a thread-local wrapper call.
  static inline thread_local std::vector<RefBase*>* active = nullptr;
};

class RefBase {
 public:
  enum class Kind : uint8_t { None, Object, Component };

  RefBase() = default;
  // Every way a Ref gets its target from another one registers it while a copy is being made
  // (a hand-written copy constructor may assign, a container may move), and a Ref that dies
  // meanwhile (a temporary) unregisters, so the remapping never writes through a dead pointer.
  RefBase(const RefBase& other) : base_(other.base_), life_(other.life_), kind_(other.kind_) { Record(); }
  RefBase& operator=(const RefBase& other) {
    base_ = other.base_;
    life_ = other.life_;
    kind_ = other.kind_;
    Record();
    return *this;
  }
  RefBase(RefBase&& other) noexcept : base_(other.base_), life_(std::move(other.life_)), kind_(other.kind_) {
    Record();
  }
  RefBase& operator=(RefBase&& other) noexcept {
    base_ = other.base_;
    life_ = std::move(other.life_);
    kind_ = other.kind_;
    Record();
    return *this;
  }
  ~RefBase() {
    if (std::vector<RefBase*>* rec = RefCloneRecorder::active) Unrecord(*rec);
  }

  bool alive() const { return base_ && !life_.expired(); }
  void Reset() {
    base_ = nullptr;
    life_.reset();
    kind_ = Kind::None;
  }
  // Raw target, even if destroyed; only for identity comparisons.
  const void* identity() const { return base_; }
  Kind kind() const { return kind_; }

  // Used by Instantiate's remapping.
  void Rebind(void* base, const LifePtr& life) {
    base_ = base;
    life_ = life;
  }

 protected:
  void Record() {
    std::vector<RefBase*>* rec = RefCloneRecorder::active;
    if (rec && kind_ != Kind::None) rec->push_back(this);
  }
  void Unrecord(std::vector<RefBase*>& v) {
    for (size_t i = v.size(); i-- > 0;)
      if (v[i] == this) {
        v[i] = v.back();
        v.pop_back();
      }
  }
  void BindObject(SceneObject* o);
  void BindComponent(Component* c);
  void* rawAlive() const { return alive() ? base_ : nullptr; }

  void* base_ = nullptr;  // SceneObject* or Component* (the base-class pointer)
  std::weak_ptr<LifeToken> life_;
  Kind kind_ = Kind::None;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Assign(target); }
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other) { Assign(other.get()); }
  Ref& operator=(T* target) {
    Reset();
    Assign(target);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  void Assign(T* target);
};

}  // namespace engine
