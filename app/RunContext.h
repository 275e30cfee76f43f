#pragma once
// What a scenario step or condition sees of the running game: the scene, and what the run has
// observed so far through the trace and the log, in order. Owned by the headless runner.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
class Scene;
}

namespace app {

class RunContext {
 public:
  struct LogLine {
    engine::LogLevel level;
    std::string message;
  };

  explicit RunContext(engine::Scene& scene) : scene_(scene) {}

  engine::Scene& scene() { return scene_; }

  // Observations. The runner feeds every trace record and every log line through these.
  void Observe(const engine::OrderedJson& record);
  void ObserveLog(engine::LogLevel level, std::string_view message);

  const std::vector<LogLine>& logLines() const { return logLines_; }
  bool LogContains(std::string_view fragment) const;
  // The state of the last "state" record; empty before the first.
  const std::string& runState() const { return runState_; }
  // Raises seen of "Hub.Channel" (e.g. "LevelFeature.OnLevelSpawn").
  int ChannelRaises(const std::string& hubDotChannel) const;

  // Set by the quit step: the runner stops after the current step.
  void RequestEnd() { endRequested_ = true; }
  bool endRequested() const { return endRequested_; }

 private:
  engine::Scene& scene_;
  std::vector<LogLine> logLines_;
  std::string runState_;
  std::map<std::string, int, std::less<>> channelRaises_;
  bool endRequested_ = false;
};

}  // namespace app
