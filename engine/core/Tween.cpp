/*
 * Shapes progress with easing curves, configures running tweens through chained calls, and builds
 * ready-made tweens for transforms, shakes and delays. A shortcut wraps a getter and a setter in a
 * driver and hands it to the current scene's TweenManager, which returns a TweenRef. Calls on that
 * handle write into the tween's slot, so options chained at creation are in place before the first
 * update reads them. On each update the manager turns elapsed time into an Evaluate result and
 * gives that to the driver's Apply.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/BlockPool.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TweenManager.h"

namespace engine {

void* TweenDriver::operator new(std::size_t size) {
  return PoolAllocate(size);
}
void TweenDriver::operator delete(void* p, std::size_t size) noexcept {
  PoolFree(p, size);
}

// Input outside [0, 1] is clamped, but the result can leave that range: the Back and Elastic
// curves overshoot, so setters must bear values beyond start and end.
float Evaluate(Ease ease, float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
      return std::sin(t * pi / 2);
    case Ease::InOutSine:
      return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InExpo:
      return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::InOutBack: {
      const float c2 = 1.70158f * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    case Ease::InElastic: {
      const float c4 = (2 * pi) / 3;
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    }
    case Ease::OutElastic: {
      const float c4 = (2 * pi) / 3;
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
    // Joined parabolas, with t shifted to the centre of its own arc. At t = 0.5 the second one
    // applies: t becomes 0.5 - 0.5455 = -0.0455, giving 7.5625 * 0.0021 + 0.75, about 0.766.
    case Ease::OutBounce: {
      const float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
    case Ease::InBounce:
      return 1 - Evaluate(Ease::OutBounce, 1 - t);
    case Ease::Flash:
      // Eight equal steps alternate between 0 and 1: t = 0.2 gives floor(1.6) = 1, t = 0.3 gives
      // floor(2.4) = 2 and so 0. At t = 1 the step number 8 is even, so 1 is returned outright to
      // finish on the end value.
      return t < 1 ? std::fmod(std::floor(t * 8), 2.0f) : 1;
  }
  return t;
}

// ---- TweenRef ----

TweenRef& TweenRef::SetEase(Ease e) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) s->ease = e;
  return *this;
}
TweenRef& TweenRef::SetDelay(float seconds) {
  // Update counts the delay down before it touches elapsed time, so a delay set on a tween already
  // under way holds it at its current value until the delay runs out.
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) s->delay = seconds;
  return *this;
}
TweenRef& TweenRef::SetUpdate(bool ignoreTimeScale) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) s->unscaled = ignoreTimeScale;
  return *this;
}
TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) {
    // A count of 0 acts like 1, since the first finished cycle already satisfies loopsDone >=
    // loops.
    s->loops = loops;
    s->loopType = type;
  }
  return *this;
}
TweenRef& TweenRef::SetTarget(const Component* c) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) {
    s->target = c;
    if (c) {
      s->targetLife = c->life();
      s->hasLife = true;
    }
  }
  return *this;
}
TweenRef& TweenRef::SetTarget(const SceneObject* o) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) {
    s->target = o;
    if (o) {
      s->targetLife = o->life();
      s->hasLife = true;
    }
  }
  return *this;
}
TweenRef& TweenRef::SetTarget(const Transform* t) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) {
    s->target = t;
    if (t) {
      // A transform is watched through the life token of its owning object, so gameObject() must
      // not be null here.
      s->targetLife = t->gameObject()->life();
      s->hasLife = true;
    }
  }
  return *this;
}
TweenRef& TweenRef::SetTargetKey(const void* key) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) s->target = key;
  return *this;
}
TweenRef& TweenRef::OnUpdate(TweenCallback fn) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) s->onUpdate = std::move(fn);
  return *this;
}
TweenRef& TweenRef::OnComplete(TweenCallback fn) {
  if (auto* s = m_ ? m_->Get(index_, gen_) : nullptr) s->onComplete = std::move(fn);
  return *this;
}
bool TweenRef::IsActive() const {
  return m_ && m_->Get(index_, gen_) != nullptr;
}
void TweenRef::Kill(bool complete) {
  if (m_) m_->Kill(index_, gen_, complete);
}

// ---- Tweens ----

namespace {
TweenManager& Manager() {
  return Scene::Current()->tweens();
}

// Shake: a chain of random offsets, each a fraction of the duration, fading to zero.
struct ShakeDriver : TweenDriver {
  InlineFunction<glm::vec3()> get;
  InlineFunction<void(glm::vec3)> set;
  glm::vec3 origin{0};
  std::vector<glm::vec3> points;
  // The offsets are drawn once, here, so a looping shake repeats the same path.
  ShakeDriver(InlineFunction<glm::vec3()> g, InlineFunction<void(glm::vec3)> s, float duration, glm::vec3 strength,
              int vibrato, float randomness, bool fadeOut)
      : get(std::move(g)), set(std::move(s)) {
    // A vibrato of 10 over 0.5 s gives 5 offsets plus the closing zero, 6 points in all; a very
    // short shake still gets 2 offsets. With fadeOut the 5 are scaled by 1, 0.8, 0.6, 0.4 and 0.2.
    int n = std::max(2, static_cast<int>(std::round(static_cast<float>(vibrato) * duration)));
    points.reserve(static_cast<size_t>(n) + 1);
    float angle = Random::Range(0.0f, 360.0f);
    for (int i = 0; i < n; ++i) {
      float k = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
      // Half a turn plus the jitter throws each offset roughly opposite the one before.
      angle += 180.0f + Random::Range(-randomness, randomness);
      float a = glm::radians(angle);
      float b = glm::radians(Random::Range(-randomness, randomness) + 90.0f);
      glm::vec3 dir(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
      points.push_back(dir * strength * k);
    }
    points.push_back(glm::vec3(0));
  }
  void Begin() override { origin = get(); }
  void Apply(float k) override {
    // One segment per point: segment i runs from point i-1 (the origin for the first) to point
    // i, so the last one eases from the last shake back onto the origin (the final zero point).
    const float f = k * static_cast<float>(points.size());
    // With 6 points, k = 0.25 gives f = 1.5, so i = 1 and u = 0.5: halfway from points[0] to
    // points[1]. At k = 1, f is 6 and the min holds i at 5, the last valid index.
    const size_t i = std::min(static_cast<size_t>(std::max(f, 0.0f)), points.size() - 1);
    const float u = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
    const glm::vec3 prev = i == 0 ? glm::vec3(0) : points[i - 1];
    const glm::vec3 next = points[i];
    glm::vec3 off = k >= 1.0f ? glm::vec3(0) : glm::mix(prev, next, u);
    set(origin + off);
  }
};
}  // namespace

TweenRef Tweens::Add(std::unique_ptr<TweenDriver> driver, float duration) {
  return Manager().Add(std::move(driver), duration);
}

// The lambdas hold a bare pointer; SetTarget is what stops Update from calling them once the
// owning object has gone. The same goes for the other transform shortcuts.
TweenRef Tweens::Move(Transform& t, const glm::vec3& target, float duration) {
  Transform* p = &t;
  return To<glm::vec3>([p] { return p->position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, target, duration)
      .SetTarget(p);
}
TweenRef Tweens::LocalMove(Transform& t, const glm::vec3& target, float duration) {
  Transform* p = &t;
  return To<glm::vec3>([p] { return p->localPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); }, target,
                       duration)
      .SetTarget(p);
}
// With LoopType::Incremental a rotation repeats the same turn, because ValueDriver::Advance leaves
// quaternions alone.
TweenRef Tweens::Rotate(Transform& t, const glm::quat& target, float duration) {
  Transform* p = &t;
  return To<glm::quat>([p] { return p->rotation(); }, [p](glm::quat v) { p->SetRotation(v); }, target, duration)
      .SetTarget(p);
}
TweenRef Tweens::LocalRotate(Transform& t, const glm::quat& target, float duration) {
  Transform* p = &t;
  return To<glm::quat>([p] { return p->localRotation(); }, [p](glm::quat v) { p->SetLocalRotation(v); }, target,
                       duration)
      .SetTarget(p);
}
TweenRef Tweens::Scale(Transform& t, const glm::vec3& target, float duration) {
  Transform* p = &t;
  return To<glm::vec3>([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, target, duration)
      .SetTarget(p);
}
// Linear easing replaces the out-quad default so that the segments of the shake last equally long.
TweenRef Tweens::ShakePosition(Transform& t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                               bool fadeOut) {
  Transform* p = &t;
  return Add(std::make_unique<ShakeDriver>([p] { return p->localPosition(); },
                                           [p](glm::vec3 v) { p->SetLocalPosition(v); }, duration, strength, vibrato,
                                           randomness, fadeOut),
             duration)
      .SetEase(Ease::Linear)
      .SetTarget(p);
}
TweenRef Tweens::ShakeRotation(Transform& t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                               bool fadeOut) {
  Transform* p = &t;
  // Shared because the getter and the setter are separate lambdas that must see the same rotation.
  // The getter overwrites it when the tween begins, so a delayed shake turns around the pose of
  // that moment.
  auto base = std::make_shared<glm::quat>(p->localRotation());
  return Add(std::make_unique<ShakeDriver>(
                 [p, base] {
                   *base = p->localRotation();
                   // The driver's origin is therefore zero, which makes the vector handed to the
                   // setter a pure offset in Euler degrees.
                   return glm::vec3(0);
                 },
                 [p, base](glm::vec3 v) { p->SetLocalRotation(glm::normalize(*base * Transform::Euler(v))); }, duration,
                 strength, vibrato, randomness, fadeOut),
             duration)
      .SetEase(Ease::Linear)
      .SetTarget(p);
}
// Offsets are added, not multiplied: a strength of 0.2 keeps an axis at scale 1 between 0.8 and
// 1.2, and one at scale 5 between 4.8 and 5.2.
TweenRef Tweens::ShakeScale(Transform& t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                            bool fadeOut) {
  Transform* p = &t;
  return Add(std::make_unique<ShakeDriver>([p] { return p->localScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); },
                                           duration, strength, vibrato, randomness, fadeOut),
             duration)
      .SetEase(Ease::Linear)
      .SetTarget(p);
}

namespace {
struct NoValueDriver : TweenDriver {
  void Begin() override {}
  void Apply(float) override {}
};
}  // namespace

// The wait is the tween's duration, so fn runs as its completion callback. No target is set: chain
// SetTarget when fn uses an object that may be destroyed first.
TweenRef Tweens::Delay(float seconds, TweenCallback fn) {
  return Add(std::make_unique<NoValueDriver>(), seconds).SetEase(Ease::Linear).OnComplete(std::move(fn));
}

int Tweens::Kill(const void* target, bool complete) {
  return Manager().Kill(target, complete);
}
int Tweens::KillAll() {
  return Manager().KillAll();
}
int Tweens::ActiveCount() {
  return Manager().ActiveCount();
}

}  // namespace engine
