#pragma once
// Timed routines: C++20 coroutines started on a component.
//
//   engine::Routine Blink(float period) {          // a member function of a component
//     while (true) {
//       co_await engine::WaitForSeconds(period);    // scaled game time
//       ...
//     }
//   }
//   StartCoroutine(Blink(0.5f));
//
// A routine runs to its first suspension inside StartCoroutine, then resumes from the frame loop
// (after Update). It ends, without running further, when its component is disabled or destroyed,
// its object is deactivated, or it is stopped by handle or by StopAllCoroutines.
// Never make a capturing lambda a coroutine: its captures die with the lambda. Pass state as
// by-value parameters instead.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/BlockPool.h"
#include "engine/core/Task.h"

namespace engine {

class Component;

enum class WaitKind : uint8_t { NextFrame, ScaledUntil, RealUntil, Condition, Task, FixedSteps };

struct RoutineWait {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0.0;     // ScaledUntil, RealUntil
  int64_t fixedStep = 0;  // FixedSteps: resume once Time::fixedStepCount reaches this
  int64_t frame = 0;      // never resume in the frame that suspended
  std::function<bool()> condition;
  std::shared_ptr<TaskState> task;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::shared_ptr<TaskState> state = std::allocate_shared<TaskState>(PoolAllocator<TaskState>());
    // Frames come from the block pool: a game starts routines all the time (every shot does).
    static void* operator new(size_t size) { return PoolAllocate(size); }
    static void operator delete(void* p, size_t size) noexcept { PoolFree(p, size); }
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle Release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  Handle h_ = nullptr;
};

// Returned by StartCoroutine. Empty when the routine finished within the start call.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(uint64_t id, std::shared_ptr<TaskState> state) : id_(id), state_(std::move(state)) {}
  uint64_t id() const { return id_; }
  bool IsRunning() const { return state_ && !state_->done; }
  explicit operator bool() const { return IsRunning(); }
  operator Task() const { return Task(state_); }
  Task task() const { return Task(state_); }

 private:
  uint64_t id_ = 0;
  std::shared_ptr<TaskState> state_;
};

// ---- awaitables ----

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resume after this many more physics steps have run.
struct WaitForFixedSteps {
  int steps;
  explicit WaitForFixedSteps(int n = 1) : steps(n) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Checked once per frame; resumes in the first frame the condition holds (not the current one).
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// co_await task: continues at once if already done, otherwise in the frame it is seen done.
struct TaskAwaiter {
  Task task;
  bool await_ready() const noexcept { return task.IsDone(); }
  void await_suspend(Routine::Handle h) const;
  bool await_resume() const noexcept { return !task.IsFailed(); }  // true on success
};
inline TaskAwaiter operator co_await(Task t) {
  return TaskAwaiter{std::move(t)};
}
inline TaskAwaiter operator co_await(const RoutineHandle& h) {
  return TaskAwaiter{h.task()};
}

}  // namespace engine
