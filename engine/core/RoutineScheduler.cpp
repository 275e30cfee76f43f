/*
 * Drives coroutines as scheduler entries that own the coroutine frames. A routine runs at once
 * when started; on each co_await, the awaitable writes a wait record into the promise, and the
 * per-frame pass resumes the routine once that record is due. Ending or stopping goes through one
 * routine that marks the shared task state done and destroys the frame. Dead entries stay in the
 * list until no pass or resume is active, so indices held further up the call stack remain valid.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // The game throws nothing of its own; an escaping exception ends the routine with a log line.
  try {
    // Rethrows the exception in flight so that the handlers below can sort it by type.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("ROUTINE: routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("ROUTINE: routine ended by an unknown exception");
  }
  // Control then reaches the final suspend point, so RunOnce sees the routine as done and Finish
  // leaves this flag standing.
  state->failed = true;
}

namespace {
Routine::promise_type& Promise(Routine::Handle h) {
  return h.promise();
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& w = Promise(h).wait;
  w.kind = WaitKind::ScaledUntil;
  // An absolute deadline on the scaled clock: at time 10 a wait of 2 gives 12, which takes 4 real
  // seconds while timeScale is 0.5.
  w.until = Time::time + seconds;
  w.frame = Time::frameCount;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  auto& w = Promise(h).wait;
  w.kind = WaitKind::RealUntil;
  w.until = Time::unscaledTime + seconds;
  w.frame = Time::frameCount;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& w = Promise(h).wait;
  w.kind = WaitKind::NextFrame;
  w.frame = Time::frameCount;
}

void WaitForFixedSteps::await_suspend(Routine::Handle h) const {
  auto& w = Promise(h).wait;
  w.kind = WaitKind::FixedSteps;
  // At count 100 with 2 steps the target is 102. One frame can run several steps and pass it, so
  // Due compares with >=.
  w.fixedStep = Time::fixedStepCount + steps;
  w.frame = Time::frameCount;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& w = Promise(h).wait;
  w.kind = WaitKind::Condition;
  w.condition = std::move(condition);
  w.frame = Time::frameCount;
}

void TaskAwaiter::await_suspend(Routine::Handle h) const {
  auto& w = Promise(h).wait;
  w.kind = WaitKind::Task;
  w.task = task.state();
  w.frame = Time::frameCount;
}

RoutineScheduler::~RoutineScheduler() {
  StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  // Taken before the first run, which may finish the routine and destroy the promise along with
  // its frame.
  auto state = h.promise().state;
  const uint64_t id = nextId_++;
  entries_.push_back({h, owner, id});
  if (owner) ++owner->routineCount_;
  RunOnce(entries_.size() - 1);
  if (state->done) return RoutineHandle(0, state);
  return RoutineHandle(id, state);
}

bool RoutineScheduler::Due(const Entry& e) const {
  const RoutineWait& w = e.h.promise().wait;
  if (w.frame >= Time::frameCount) return false;  // never in the frame it suspended
  switch (w.kind) {
    case WaitKind::NextFrame:
      return true;
    case WaitKind::ScaledUntil:
      // The small tolerance keeps rounding in the summed frame times from delaying the resume by a
      // frame.
      return Time::time >= w.until - 1e-9;
    case WaitKind::RealUntil:
      return Time::unscaledTime >= w.until - 1e-9;
    case WaitKind::FixedSteps:
      return Time::fixedStepCount >= w.fixedStep;
    case WaitKind::Condition:
      return !w.condition || w.condition();
    case WaitKind::Task:
      return !w.task || w.task->done;
  }
  return true;
}

void RoutineScheduler::RunOnce(size_t index) {
  Entry* e = &entries_[index];
  Routine::Handle h = e->h;
  e->running = true;
  // Saved and restored because a running routine can start another, which nests this call.
  auto* prev = resuming;
  resuming = &h.promise();
  ++passDepth_;  // entries_ must not be compacted while a routine runs
  h.resume();
  --passDepth_;
  resuming = prev;
  e = &entries_[index];  // the vector may have grown
  e->running = false;
  // Completion is tested first, so a routine that reaches its end after a stop request still
  // counts as successful.
  if (h.done()) {
    Finish(*e, false);
  } else if (e->stopRequested) {
    Finish(*e, true);
  }
}

void RoutineScheduler::Finish(Entry& e, bool stopped) {
  if (e.dead) return;
  e.dead = true;
  dirty_ = true;
  // This copy keeps the task state alive past destroy(), for handles and awaiting routines.
  auto state = e.h.promise().state;
  if (stopped) state->failed = true;
  state->done = true;
  finishedInPass_ = true;
  if (e.owner) --e.owner->routineCount_;
  e.h.destroy();
  e.h = nullptr;
}

void RoutineScheduler::Stop(uint64_t id) {
  if (id == 0) return;
  for (auto& e : entries_) {
    if (e.id != id || e.dead) continue;
    // A frame can't be destroyed while it executes; RunOnce ends it at its next suspension.
    if (e.running)
      e.stopRequested = true;
    else
      Finish(e, true);
    return;
  }
}

void RoutineScheduler::Stop(uint64_t id, const Component* owner) {
  if (id == 0) return;
  for (auto& e : entries_)
    if (e.id == id) {
      if (e.owner == owner) Stop(id);
      return;
    }
}

void RoutineScheduler::StopAll(Component* owner) {
  if (owner && owner->routineCount_ == 0) return;
  for (auto& e : entries_) {
    if (e.dead || e.owner != owner) continue;
    if (e.running)
      e.stopRequested = true;
    else
      Finish(e, true);
  }
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::StopEverything() {
  for (auto& e : entries_) {
    if (e.dead) continue;
    if (e.running)
      e.stopRequested = true;
    else
      Finish(e, true);
  }
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Resume() {
  ++passDepth_;
  const size_t n = entries_.size();  // routines started in this pass wait for the next frame
  finishedInPass_ = false;
  for (size_t i = 0; i < n; ++i) {
    if (entries_[i].dead || entries_[i].running) continue;
    if (!Due(entries_[i])) continue;
    // Cleared before resuming, since the routine may store a new wait or lose its frame during the
    // run.
    entries_[i].h.promise().wait.condition = nullptr;
    entries_[i].h.promise().wait.task.reset();
    RunOnce(i);
  }
  // A routine that awaits another one resumes in the frame in which that one ends, even when
  // it stands before it in the pass (a level build awaited by the spawn that started it).
  // Only task waits are looked at again: a timed wait still resumes at most once a frame.
  while (finishedInPass_) {
    // Reset before the sweep so that a routine ending within it triggers another. With C awaiting
    // B and B awaiting A, A's end resumes B, and B's end resumes C. This settles because a resumed
    // routine's new wait carries the current frame and isn't due.
    finishedInPass_ = false;
    for (size_t i = 0; i < n; ++i) {
      if (entries_[i].dead || entries_[i].running) continue;
      const RoutineWait& w = entries_[i].h.promise().wait;
      if (w.kind != WaitKind::Task || !w.task || !Due(entries_[i])) continue;
      entries_[i].h.promise().wait.task.reset();
      RunOnce(i);
    }
  }
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  if (!dirty_) return;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  dirty_ = false;
}

int RoutineScheduler::count() const {
  int n = 0;
  for (auto& e : entries_)
    if (!e.dead) ++n;
  return n;
}

}  // namespace engine
