#pragma once
// An awaitable result: a routine, an asset load or a channel that returns work to wait for.
// A routine awaiting a Task resumes on the frame in which the Task is seen done.
#include <memory>
#include <string>

namespace engine {

struct TaskState {
  bool done = false;
  bool failed = false;  // finished with an error (or was stopped before finishing)
  std::string error;
};

class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}

  static Task Completed() {
    auto s = std::make_shared<TaskState>();
    s->done = true;
    return Task(std::move(s));
  }
  static Task Failed(std::string error) {
    auto s = std::make_shared<TaskState>();
    s->done = true;
    s->failed = true;
    s->error = std::move(error);
    return Task(std::move(s));
  }

  // An empty Task counts as done.
  bool IsDone() const { return !state_ || state_->done; }
  bool IsFailed() const { return state_ && state_->failed; }
  const std::string& error() const {
    static const std::string none;
    return state_ ? state_->error : none;
  }
  const std::shared_ptr<TaskState>& state() const { return state_; }

 private:
  std::shared_ptr<TaskState> state_;
};

}  // namespace engine
