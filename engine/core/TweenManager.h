#pragma once
// Owns the running tweens of a scene; updated once per frame by the scene.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Tween.h"

namespace engine {

class TweenManager {
 public:
  struct Slot {
    std::unique_ptr<TweenDriver> driver;
    TweenCallback onUpdate, onComplete;
    const void* target = nullptr;
    std::weak_ptr<LifeToken> targetLife;
    bool hasLife = false;
    float duration = 0, delay = 0, elapsed = 0;
    int loops = 1, loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false, begun = false, active = false;
    uint32_t generation = 0;
  };

  TweenRef Add(std::unique_ptr<TweenDriver> driver, float duration);
  void Update(float scaledDt, float unscaledDt);
  int Kill(const void* target, bool complete);
  int KillAll();
  int ActiveCount() const;
  Slot* Get(uint32_t index, uint32_t generation);
  void Kill(uint32_t index, uint32_t generation, bool complete);
  // Room for `tweens` running at once, made now (a level's build) rather than at a fight's peak:
  // the slots are made and wait on the free list.
  void Reserve(size_t tweens);

 private:
  void Finish(Slot& s, bool runComplete);
  std::deque<Slot> slots_;  // stable: callbacks may add tweens mid-update
  std::vector<uint32_t> free_;
  std::vector<uint32_t> order_;  // active slots in creation order, for a stable update order
  int updating_ = 0;
};

}  // namespace engine
