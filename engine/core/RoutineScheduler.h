#pragma once
// Runs the timed routines of a scene, in start order, once per frame after Update.
#include <coroutine>
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(uint64_t id);
  void Stop(uint64_t id, const Component* owner);  // only if that routine belongs to owner
  void StopAll(Component* owner);
  void StopEverything();
  void Resume();  // one pass over due routines
  int count() const;

  // The routine being resumed right now (awaitables write their wait into its promise).
  static inline Routine::promise_type* resuming = nullptr;

 private:
  struct Entry {
    Routine::Handle h;
    Component* owner;
    uint64_t id;
    bool dead = false;
    bool running = false;
    bool stopRequested = false;
  };
  bool Due(const Entry& e) const;
  void RunOnce(size_t index);
  void Finish(Entry& e, bool stopped);
  void Compact();

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  int passDepth_ = 0;
  bool dirty_ = false;
  bool finishedInPass_ = false;  // a routine ended (its task is done) since the pass began
};

}  // namespace engine
