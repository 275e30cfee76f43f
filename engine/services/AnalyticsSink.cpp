/*
 * Owns the installed analytics sink and stands in a do-nothing one while the slot is empty, so
 * callers of Get() need no null check and events reported before installation are simply lost.
 */
#include "engine/services/AnalyticsSink.h"

namespace engine {
namespace {

class DroppingSink final : public AnalyticsSink {
 public:
  void ReportEvent(const std::string&, const AnalyticsParams&) override {}
  void Flush() override {}
};

std::unique_ptr<AnalyticsSink>& Slot() {
  static std::unique_ptr<AnalyticsSink> sink;
  return sink;
}

}  // namespace

AnalyticsSink& AnalyticsSink::Get() {
  static DroppingSink dropping;
  if (Slot()) return *Slot();
  return dropping;
}

void AnalyticsSink::Install(std::unique_ptr<AnalyticsSink> sink) {
  if (Slot()) Slot()->Flush();
  Slot() = std::move(sink);
}

}  // namespace engine
