#pragma once
// The desktop and headless analytics sink: every reported event becomes an "analytics" trace
// record at once, and one JSON object line of analytics.jsonl in the data folder when the buffer
// is sent:
//
//   {"time":"2026-01-01T12:00:05","event":"level_start","params":{"level_number":1,...}}
//
// "time" is the local clock. Parameters keep their order. A send appends the buffered lines to
// the file in one write, so a process killed between sends leaves only whole lines; a torn last
// line (a kill in the middle of a write) is cut off when the file is next opened. Before a send
// that would take the file past maxBytes, the file is renamed to analytics.jsonl.1 (replacing an
// older one) and a new file is begun: at most two files, about 2 x maxBytes, are kept.
#include <cstdint>
#include <string>

#include "engine/services/AnalyticsSink.h"

namespace engine {

class JsonlAnalyticsSink final : public AnalyticsSink {
 public:
  static constexpr int64_t kDefaultMaxBytes = 4 * 1024 * 1024;

  explicit JsonlAnalyticsSink(std::string path, int64_t maxBytes = kDefaultMaxBytes);
  ~JsonlAnalyticsSink() override;  // sends what is still buffered
  JsonlAnalyticsSink(const JsonlAnalyticsSink&) = delete;
  JsonlAnalyticsSink& operator=(const JsonlAnalyticsSink&) = delete;

  void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
  void Flush() override;

  const std::string& path() const { return path_; }
  std::string rotatedPath() const { return path_ + ".1"; }
  size_t bufferedBytes() const { return pending_.size(); }
  std::string writeError() const override { return writeError_; }

  // "YYYY-MM-DDTHH:MM:SS" of a local clock reading (100 ns ticks since 1 January of year 1).
  static std::string FormatTicks(int64_t ticks);

 private:
  bool OpenFile();  // opens (creating) the file and cuts a torn last line
  void CloseFile();

  std::string path_;
  int64_t maxBytes_;
  std::string pending_;  // whole lines not yet written
  int fd_ = -1;
  int64_t size_ = 0;         // bytes in the file
  bool openFailed_ = false;  // logged once; later sends drop their lines
  std::string writeError_;   // the first failure, kept for the runner's exit code
};

}  // namespace engine
