#pragma once
// Tweens: drive a value through a getter and a setter from its value at start to a target.
//
//   engine::Tweens::To<float>([&]{ return bar.fill; }, [&](float v){ bar.fill = v; }, 1.0f, 0.5f)
//       .SetEase(engine::Ease::Linear).SetTarget(this).OnComplete([]{ ... });
//   engine::Tweens::Move(transform, target, 0.3f);        // shortcuts set the transform as target
//   engine::Tweens::Kill(&transform);                       // every tween of that target
//
// Scaled game time unless SetUpdate(true) asks for real time. Out-quad easing by default. The
// start value is read when the tween starts (after its delay). A tween whose target has been
// destroyed dies silently. Rotation tweens take the shortest way. Update callbacks run after the
// setter each frame; the completion callback runs once, after the last update. Getters, setters
// and callbacks keep what they capture inside the tween (up to 64 bytes: two Refs and a value),
// so starting a tween does not allocate.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/InlineFunction.h"
#include "engine/core/Ref.h"

namespace engine {

using TweenCallback = InlineFunction<void()>;

class Transform;
class SceneObject;
class Component;
class TweenManager;

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InBounce,
  OutBounce,
  Flash
};
float Evaluate(Ease ease, float t);  // t in [0, 1]

enum class LoopType { Restart, Yoyo, Incremental };

// Type-erased value driver, one per tween.
struct TweenDriver {
  virtual ~TweenDriver() = default;
  virtual void Begin() = 0;             // read the start value
  virtual void Apply(float eased) = 0;  // set the value at this eased progress
  virtual void Flip() {}                // Yoyo: swap start and end
  virtual void Advance() {}             // Incremental: shift by one cycle

  // Drivers come and go all through play (a bar's fill every few tenths of a second, a button's
  // press); their memory comes from the block pool, so a steady game does not allocate for them.
  // Tweens live on the main thread only.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};

// Handle to a tween; stays safe to use after the tween ended (calls then do nothing).
class TweenRef {
 public:
  TweenRef() = default;
  TweenRef(TweenManager* m, uint32_t index, uint32_t generation) : m_(m), index_(index), gen_(generation) {}

  TweenRef& SetEase(Ease e);
  TweenRef& SetDelay(float seconds);
  TweenRef& SetUpdate(bool ignoreTimeScale);
  TweenRef& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: forever
  TweenRef& SetTarget(const Component* c);
  TweenRef& SetTarget(const SceneObject* o);
  TweenRef& SetTarget(const Transform* t);
  TweenRef& SetTargetKey(const void* key);  // a plain key for Kill, with no lifetime
  TweenRef& OnUpdate(TweenCallback fn);
  TweenRef& OnComplete(TweenCallback fn);

  bool IsActive() const;
  void Kill(bool complete = false);

 private:
  TweenManager* m_ = nullptr;
  uint32_t index_ = 0;
  uint32_t gen_ = 0;
};

class Tweens {
 public:
  template <class T>
  static TweenRef To(InlineFunction<T()> getter, InlineFunction<void(T)> setter, T endValue, float duration);

  // Transform shortcuts; each sets the transform as its target.
  static TweenRef Move(Transform& t, const glm::vec3& worldTarget, float duration);
  static TweenRef LocalMove(Transform& t, const glm::vec3& target, float duration);
  static TweenRef Rotate(Transform& t, const glm::quat& worldTarget, float duration);
  static TweenRef LocalRotate(Transform& t, const glm::quat& target, float duration);
  static TweenRef Scale(Transform& t, const glm::vec3& target, float duration);
  // Shakes around the current value and returns to it. strength per axis, vibrato shakes per
  // second, randomness in degrees (0..180), fadeOut shrinks the shake toward the end.
  static TweenRef ShakePosition(Transform& t, float duration, const glm::vec3& strength, int vibrato = 10,
                                float randomness = 90.0f, bool fadeOut = true);
  static TweenRef ShakeRotation(Transform& t, float duration, const glm::vec3& strengthDegrees, int vibrato = 10,
                                float randomness = 90.0f, bool fadeOut = true);
  static TweenRef ShakeScale(Transform& t, float duration, const glm::vec3& strength, int vibrato = 10,
                             float randomness = 90.0f, bool fadeOut = true);
  // A delay with a completion callback, as a tween.
  static TweenRef Delay(float seconds, TweenCallback fn);

  // Kills every tween whose target is this; with complete, jumps them to the end first.
  static int Kill(const void* target, bool complete = false);
  static int KillAll();
  static int ActiveCount();

  static TweenRef Add(std::unique_ptr<TweenDriver> driver, float duration);
};

template <class T>
struct ValueDriver : TweenDriver {
  InlineFunction<T()> get;
  InlineFunction<void(T)> set;
  T start{}, end{};
  ValueDriver(InlineFunction<T()> g, InlineFunction<void(T)> s, T e) : get(std::move(g)), set(std::move(s)), end(e) {}
  void Begin() override { start = get(); }
  void Apply(float k) override {
    if constexpr (std::is_same_v<T, glm::quat>) {
      glm::quat b = end;
      if (glm::dot(start, b) < 0.0f) b = -b;  // shortest way
      set(glm::normalize(glm::slerp(start, b, k)));
    } else if constexpr (std::is_same_v<T, int>) {
      set(static_cast<int>(static_cast<float>(start) + (static_cast<float>(end - start)) * k));
    } else {
      set(start + (end - start) * k);
    }
  }
  void Flip() override { std::swap(start, end); }
  void Advance() override {
    if constexpr (!std::is_same_v<T, glm::quat>) {
      T d = end - start;
      start = end;
      end = end + d;
    }
  }
};

template <class T>
TweenRef Tweens::To(InlineFunction<T()> getter, InlineFunction<void(T)> setter, T endValue, float duration) {
  return Add(std::make_unique<ValueDriver<T>>(std::move(getter), std::move(setter), endValue), duration);
}

}  // namespace engine
