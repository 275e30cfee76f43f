#pragma once
// Plays a scenario's steps against a running game, a frame at a time; shared by the headless
// runner and the window. Before each frame is ticked the runner calls RunFrame(), which runs the
// steps due now: a step that takes no time shares its frame with the steps after it, the others
// keep the player on them until they report done (docs/scenario.md).
//
// While it lives, a TraceHookup routes every trace record and log line to the run's context (the
// steps' conditions read run states, channel raises and log lines from them) and to the trace file.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunContext.h"
#include "app/ScenarioVerbs.h"

namespace app {

class TraceWriter;
struct Options;
struct Scenario;

// The run's inputs named on the command line, shared by both runners. Each registers what it
// needs, writes "quiver: <problem>" to err and returns false when the file cannot be used.
bool LoadScenarioOption(const Options& options, Scenario& scenario, std::ostream& err);  // also registers the verbs
bool OpenTraceOption(const Options& options, TraceWriter& writer, std::ostream& err);

class TraceHookup {
 public:
  // `ctx` may be null until the scene (and with it the run's context) exists.
  TraceHookup(RunContext*& ctx, TraceWriter& writer);
  ~TraceHookup();
  TraceHookup(const TraceHookup&) = delete;
  TraceHookup& operator=(const TraceHookup&) = delete;

 private:
  RunContext*& ctx_;
  int logId_ = 0;
};

class ScenarioPlayer {
 public:
  enum class Status { Running, Done, Failed };

  // Checks every step before the first frame, so a typo late in a long scenario fails at once.
  // False with outcome() naming the step that cannot run.
  bool Prepare(const nlohmann::json& steps);

  // Runs the steps due this frame (emitting a "step" trace record as each starts, and a "failed"
  // one on a failure). Done once every step has run or a step asked the run to end.
  Status RunFrame(RunContext& ctx);

  size_t stepIndex() const { return index_; }  // steps finished so far
  bool finished() const { return index_ >= runs_.size(); }
  // Why the run failed ("step 3 {...} failed: ..."); empty while nothing failed.
  const std::string& outcome() const { return outcome_; }
  // "step 2 {"wait":1}": the step running now, for messages about a run cut short.
  std::string CurrentStepName() const;

 private:
  nlohmann::json steps_ = nlohmann::json::array();
  std::vector<StepRun> runs_;
  size_t index_ = 0;
  bool stepStarted_ = false;
  std::string outcome_;
};

}  // namespace app
