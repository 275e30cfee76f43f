/*
 * Runs tweens from creation to recycling. Add fills a free slot and appends its index to order_;
 * Update walks that order, moves each clock on, applies the eased value and runs the callbacks.
 * Ending a tween clears its active flag but leaves its index in order_ until the sweep that closes
 * Update, which puts the slot on the free list. That is why callbacks may kill or add tweens
 * during the pass.
 */
#include "engine/core/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

TweenRef TweenManager::Add(std::unique_ptr<TweenDriver> driver, float duration) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // The generation survives the reset and grows by one, so a TweenRef to the slot's previous tween
  // no longer matches in Get.
  const uint32_t gen = s.generation + 1;
  s = Slot{};
  s.generation = gen;
  s.driver = std::move(driver);
  s.duration = std::max(0.0f, duration);
  s.active = true;
  order_.push_back(index);
  return TweenRef(this, index, gen);
}

void TweenManager::Reserve(size_t tweens) {
  order_.reserve(tweens);
  free_.reserve(tweens);
  const size_t from = slots_.size();
  if (from >= tweens) return;
  for (size_t i = from; i < tweens; ++i) slots_.emplace_back();
  // Pushed backwards because Add takes from the back: growing from 0 to 3 pushes 2, 1, 0, and slot
  // 0 is used first.
  for (size_t i = tweens; i-- > from;) free_.push_back(static_cast<uint32_t>(i));
}

TweenManager::Slot* TweenManager::Get(uint32_t index, uint32_t generation) {
  if (index >= slots_.size()) return nullptr;
  Slot& s = slots_[index];
  return (s.active && s.generation == generation) ? &s : nullptr;
}

void TweenManager::Finish(Slot& s, bool runComplete) {
  if (!s.active) return;
  // Cleared before the callback runs, so a callback that kills its own tween finds nothing left to
  // end.
  s.active = false;
  auto complete = std::move(s.onComplete);
  s.onComplete = nullptr;
  // During Update the driver or the update callback may be the code that is killing this
  // tween: keep them alive until the update pass releases the slot.
  if (updating_ == 0) {
    s.onUpdate = nullptr;
    s.driver.reset();
  }
  if (runComplete && complete) complete();
}

void TweenManager::Kill(uint32_t index, uint32_t generation, bool complete) {
  Slot* s = Get(index, generation);
  if (!s) return;
  if (complete && s->driver && (!s->hasLife || !s->targetLife.expired())) {
    if (!s->begun) s->driver->Begin();
    s->driver->Apply(Evaluate(s->ease, 1.0f));
  }
  Finish(*s, complete);
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
  // Elapsed time adds up in float: a tween counts as done within this fraction of its end.
  constexpr float kEndSlack = 1e-5f;
  ++updating_;
  // Fixed before the pass: tweens that callbacks append wait for the next update.
  const size_t n = order_.size();
  for (size_t k = 0; k < n; ++k) {
    const uint32_t index = order_[k];
    Slot& s = slots_[index];  // a deque: stays put while callbacks add tweens
    if (!s.active) continue;
    if (s.hasLife && s.targetLife.expired()) {  // target destroyed: die silently
      Finish(s, false);
      continue;
    }
    float dt = s.unscaled ? unscaledDt : scaledDt;
    if (s.delay > 0) {
      // With 0.05 s left and a 0.08 s frame, delay becomes -0.03 and the spare 0.03 s counts as
      // elapsed time.
      s.delay -= dt;
      if (s.delay > 0) continue;
      dt = -s.delay;
      s.delay = 0;
    }
    if (!s.begun) {
      s.begun = true;
      s.driver->Begin();
    }
    s.elapsed += dt;
    bool finished = false;
    float t = s.duration > 0 ? s.elapsed / s.duration : 1.0f;
    if (t >= 1.0f - kEndSlack) {
      s.loopsDone++;
      if (s.loops >= 0 && s.loopsDone >= s.loops) {
        t = 1.0f;
        finished = true;
      } else {
        s.driver->Apply(Evaluate(s.ease, 1.0f));
        if (!s.active) continue;  // the setter killed it
        // Time past the end carries over: 0.6 s into a 0.5 s cycle leaves 0.1, so t restarts at
        // 0.2. The max covers the slack case, where elapsed is still just under the duration.
        s.elapsed = s.duration > 0 ? std::fmod(std::max(0.0f, s.elapsed - s.duration), s.duration) : 0.0f;
        if (s.loopType == LoopType::Yoyo)
          s.driver->Flip();
        else if (s.loopType == LoopType::Incremental)
          s.driver->Advance();
        t = s.duration > 0 ? s.elapsed / s.duration : 0.0f;
      }
    }
    s.driver->Apply(Evaluate(s.ease, t));
    if (!s.active) continue;
    if (s.onUpdate) s.onUpdate();
    // The update callback may have killed this tween.
    if (finished && s.active) Finish(s, true);
  }
  --updating_;
  // Drop finished slots from the order and recycle them.
  size_t w = 0;
  for (size_t k = 0; k < order_.size(); ++k) {
    const uint32_t index = order_[k];
    Slot& s = slots_[index];
    if (s.active) {
      order_[w++] = index;
    } else {
      s.driver.reset();
      s.onUpdate = nullptr;
      free_.push_back(index);
    }
  }
  order_.resize(w);
}

int TweenManager::Kill(const void* target, bool complete) {
  int n = 0;
  // The size is read afresh each turn, so a tween that a completion callback starts on the same
  // target is killed too.
  for (size_t k = 0; k < order_.size(); ++k) {
    Slot& s = slots_[order_[k]];
    if (!s.active || s.target != target || !target) continue;
    Kill(order_[k], s.generation, complete);
    ++n;
  }
  return n;
}

int TweenManager::KillAll() {
  int n = 0;
  for (auto& s : slots_)
    if (s.active) {
      Finish(s, false);
      ++n;
    }
  return n;
}

int TweenManager::ActiveCount() const {
  // Counted by flag because order_ may still list ended tweens; those waiting out a delay count as
  // active.
  int n = 0;
  for (auto& s : slots_)
    if (s.active) ++n;
  return n;
}

}  // namespace engine
