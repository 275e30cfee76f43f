/*
 * Turns a scenario's steps into callables and plays them frame by frame, while trace and log
 * output reaches the run's context. Prepare() must succeed before RunFrame(), which calls the step
 * at index_ until it is done and then goes on to the next. Steps and log lines become trace
 * records, which the TraceHookup's sink hands to the context first and then to the writer.
 */
#include "app/ScenarioPlayer.h"

#include <utility>

#include "app/ArrowVerbs.h"
#include "app/BotVerbs.h"
#include "app/ClockVerbs.h"
#include "app/EnvVerbs.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "app/TraceWriter.h"
#include "app/TutorialVerbs.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace app {

bool LoadScenarioOption(const Options& options, Scenario& scenario, std::ostream& err) {
  // Comes before the early return, so the verbs are registered in a run without a scenario file
  // too.
  RegisterBotVerbs();
  RegisterArrowVerbs();
  RegisterClockVerbs();
  RegisterEnvVerbs();
  RegisterTutorialVerbs();
  if (options.scenarioFile.empty()) return true;
  std::string error;
  if (LoadScenario(options.scenarioFile, scenario, error)) return true;
  err << "quiver: " << error << "\n";
  return false;
}

bool OpenTraceOption(const Options& options, TraceWriter& writer, std::ostream& err) {
  if (options.traceFile.empty()) return true;
  std::string error;
  if (writer.Open(options.traceFile, error)) return true;
  err << "quiver: " << error << "\n";
  return false;
}
namespace {

// The replace handler matters here: dump() would otherwise throw on invalid UTF-8 while an error
// message is being built.
std::string StepName(size_t index, const nlohmann::json& step) {
  return "step " + std::to_string(index) + " " + step.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ctx_ refers to the caller's own pointer, so setting or clearing that pointer later takes effect
// without a new hookup. The writer is captured by reference and must outlive this object; while it
// is not open, its Write() does nothing.
TraceHookup::TraceHookup(RunContext*& ctx, TraceWriter& writer) : ctx_(ctx) {
  engine::Trace::SetSink([this, &writer](const engine::OrderedJson& rec) {
    if (ctx_) ctx_->Observe(rec);
    writer.Write(rec);
  });
  engine::Trace::SetFlush([&writer] { writer.Flush(); });
  logId_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
    if (ctx_) ctx_->ObserveLog(level, message);
    engine::Trace::Emit("log", engine::OrderedJson{{"level", engine::LogLevelName(level)}, {"message", message}});
  });
}

TraceHookup::~TraceHookup() {
  // The listener goes first because it emits into the sink.
  engine::Log::RemoveListener(logId_);
  engine::Trace::SetFlush(nullptr);
  engine::Trace::SetSink(nullptr);
}

bool ScenarioPlayer::Prepare(const nlohmann::json& steps) {
  // Anything but an array plays as an empty scenario, finished at once.
  steps_ = steps.is_array() ? steps : nlohmann::json::array();
  runs_.clear();
  index_ = 0;
  stepStarted_ = false;
  outcome_.clear();
  for (size_t i = 0; i < steps_.size(); ++i) {
    std::string error;
    StepRun run = ScenarioVerbs::Prepare(steps_[i], error);
    if (!run) {
      outcome_ = StepName(i, steps_[i]) + " cannot run: " + error;
      // With no runs left finished() is true (0 >= 0), so only the return value tells a refusal
      // from an empty scenario.
      runs_.clear();
      return false;
    }
    runs_.push_back(std::move(run));
  }
  return true;
}

ScenarioPlayer::Status ScenarioPlayer::RunFrame(RunContext& ctx) {
  while (index_ < runs_.size()) {
    // A step may be called in many frames but is recorded once.
    if (!stepStarted_) {
      engine::Trace::Emit("step", engine::OrderedJson{{"index", index_}, {"step", steps_[index_]}});
      stepStarted_ = true;
    }
    std::string error;
    const StepStatus status = runs_[index_](ctx, error);
    if (status == StepStatus::Running) return Status::Running;
    if (status == StepStatus::Failed) {
      outcome_ = StepName(index_, steps_[index_]) + " failed: " + error;
      engine::Trace::Emit("failed", engine::OrderedJson{{"index", index_}, {"error", error}});
      return Status::Failed;
    }
    // Advances before the end check, so a step that ends the run still counts in stepIndex().
    ++index_;
    stepStarted_ = false;
    if (ctx.endRequested()) return Status::Done;
  }
  return Status::Done;
}

std::string ScenarioPlayer::CurrentStepName() const {
  return index_ < steps_.size() ? StepName(index_, steps_[index_]) : "the end of the scenario";
}

}  // namespace app
