#pragma once
// The analytics SDK as the game sees it: report an event with its ordered parameters into the
// SDK's buffer, and send the buffer now. A phone build backs it with the real SDK; the desktop
// and the headless runner install JsonlAnalyticsSink. Until one is installed, events are dropped.
//
//   engine::AnalyticsSink::Get().ReportEvent("level_start", params);
//   engine::AnalyticsSink::Get().Flush();
#include <memory>
#include <string>

#include "engine/services/AnalyticsParams.h"

namespace engine {

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
  // Sends what has been reported so far; an empty buffer sends nothing.
  virtual void Flush() = 0;
  // The first failure to keep events ("<file>: write failed (No space left on device)"), or empty.
  // The game plays on without them; the runners end with exit code 1 when it is set.
  virtual std::string writeError() const { return {}; }

  // The installed sink (a sink that drops everything when none is).
  static AnalyticsSink& Get();
  // Replaces the installed sink (the old one is flushed first); null goes back to dropping.
  static void Install(std::unique_ptr<AnalyticsSink> sink);
};

}  // namespace engine
