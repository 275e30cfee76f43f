#pragma once
// Pointer input queue. The window backend (mouse, touch) and the headless runner push events;
// the UI system takes them at the start of the next frame, hit-tests them and delivers them.
// Positions are screen pixels with the origin at the bottom left.
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class PointerAction { Down, Up, Move };

struct PointerInput {
  PointerAction action = PointerAction::Down;
  glm::vec2 position{0.0f};
  int pointerId = 0;
};

class Input {
 public:
  static void Push(const PointerInput& e) { queue_.push_back(e); }
  // A full tap (down then up at the same point), as the runner and the bot send it.
  static void Tap(glm::vec2 position, int pointerId = 0) {
    Push({PointerAction::Down, position, pointerId});
    Push({PointerAction::Up, position, pointerId});
  }
  // Moves the pending events out (the caller keeps the vector to avoid allocating per frame).
  static void Take(std::vector<PointerInput>& out) {
    out.clear();
    out.swap(queue_);
  }
  static void Clear() { queue_.clear(); }
  static bool HasPending() { return !queue_.empty(); }

  // Where the pointer is now, and whether it is held (for hover and drags).
  static inline glm::vec2 pointerPosition{0.0f};
  static inline bool pointerHeld = false;

 private:
  static inline std::vector<PointerInput> queue_;
};

}  // namespace engine
