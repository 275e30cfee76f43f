/*
 * Turns each reported event into one JSON line in memory and appends the collected lines to a file
 * on Flush(). Flush() opens the file when needed, rotates it by size and writes; OpenFile() also
 * repairs a torn end. size_ follows the file's length so that the rotation test needs no system
 * call. When the file cannot be opened or written, the buffered lines are dropped and the first
 * failure stays in writeError_.
 */
#include "engine/services/JsonlAnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"

namespace engine {

JsonlAnalyticsSink::JsonlAnalyticsSink(std::string path, int64_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes > 0 ? maxBytes : kDefaultMaxBytes) {}

JsonlAnalyticsSink::~JsonlAnalyticsSink() {
  Flush();
  CloseFile();
}

void JsonlAnalyticsSink::ReportEvent(const std::string& name, const AnalyticsParams& params) {
  nlohmann::ordered_json fields = params.ToJson();
  if (Trace::enabled()) Trace::Emit("analytics", OrderedJson{{"event", name}, {"params", fields}});
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["time"] = FormatTicks(Platform::LocalNowTicks());
  line["event"] = name;
  line["params"] = std::move(fields);
  // Indent -1 keeps the object on one line, and newlines inside strings are escaped, so the '\n'
  // added below is the only line break. Invalid UTF-8 is replaced instead of making dump() throw.
  pending_ += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  pending_ += '\n';
}

void JsonlAnalyticsSink::Flush() {
  if (pending_.empty()) return;
  // The file is opened by the first flush that has something to write, so a sink without events
  // creates none.
  if (fd_ < 0 && !OpenFile()) {
    pending_.clear();
    return;
  }
  // An empty file is not rotated, so a batch larger than the limit still gets written. With a
  // limit of 100 and 80 bytes in the file, 20 pending bytes still fit, while 30 rotate first.
  if (size_ > 0 && size_ + static_cast<int64_t>(pending_.size()) > maxBytes_) {
    CloseFile();
    if (std::rename(path_.c_str(), rotatedPath().c_str()) != 0)
      Log::Warning("ANALYTICS: " + path_ + ": cannot be rotated (" + std::strerror(errno) + "); it grows on");
    // If the rename failed, this reopens the same file and reads its size again, so the next flush
    // over the limit retries the rotation.
    if (!OpenFile()) {
      pending_.clear();
      return;
    }
  }
  Trace::Flush();  // the trace holds these events before the file does
  const char* p = pending_.data();
  size_t left = pending_.size();
  // write() may take fewer bytes than asked, so the loop advances by what was taken; a call
  // interrupted by a signal is simply repeated.
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
      Log::Error("ANALYTICS: " + path_ + ": write failed (" + why + "); " + std::to_string(left) +
                 " bytes of events are lost");
      if (writeError_.empty()) writeError_ = path_ + ": write failed (" + why + ")";
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
    size_ += n;
  }
  pending_.clear();
}

bool JsonlAnalyticsSink::OpenFile() {
  // Read access is needed for inspecting the tail below; O_APPEND puts each write at the current
  // end of the file.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const std::string why = std::strerror(errno);
    if (!openFailed_) Log::Error("ANALYTICS: " + path_ + ": cannot be opened (" + why + "); events are not kept");
    if (writeError_.empty()) writeError_ = path_ + ": cannot be opened (" + why + ")";
    openFailed_ = true;
    return false;
  }
  openFailed_ = false;
  struct stat st {};
  size_ = ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  if (size_ == 0) return true;
  // A write cut short by a kill leaves a line without its end: drop that part line, so that
  // every line of the file stays a whole JSON object.
  char last = '\n';
  if (::pread(fd_, &last, 1, size_ - 1) == 1 && last != '\n') {
    int64_t keep = size_ - 1;
    char buf[4096];
    // Searches backwards in blocks for the last newline; `keep` is the end of the part still to
    // search. With 5000 bytes, keep starts at 4999 and the first block at 903; a newline at i =
    // 100 sets keep to 1004, just after it. Without a newline in the file, keep reaches 0.
    while (keep > 0) {
      const int64_t from = keep > static_cast<int64_t>(sizeof buf) ? keep - static_cast<int64_t>(sizeof buf) : 0;
      const ssize_t n = ::pread(fd_, buf, static_cast<size_t>(keep - from), from);
      if (n <= 0) {
        keep = 0;
        break;
      }
      int64_t i = n - 1;
      while (i >= 0 && buf[i] != '\n') --i;
      if (i >= 0) {
        keep = from + i + 1;
        break;
      }
      keep = from;
    }
    if (::ftruncate(fd_, keep) == 0) {
      Log::Warning("ANALYTICS: " + path_ + ": its last line was cut short; " + std::to_string(size_ - keep) +
                   " bytes dropped");
      size_ = keep;
    }
  }
  return true;
}

void JsonlAnalyticsSink::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string JsonlAnalyticsSink::FormatTicks(int64_t ticks) {
  // Days since 1 January of year 1 to a civil date (proleptic Gregorian calendar).
  const int64_t seconds = ticks / Platform::kTicksPerSecond;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates toward zero, so a negative remainder borrows a day: -1 second becomes day
  // -1, second 86399.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Shift to days since 1 March of year 0, where leap days fall at the end of a year.
  const int64_t z = days + 306;
  // An era is 400 years, or 146097 days; the offset for negative z makes the division round down.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0. For 1 January of year 1, z = 306 gives yoe 0, doy 306, mp
  // 10, d 1 and m 1; y then moves from 0 to 1, because January and February belong to the next
  // civil year.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return buf;
}

}  // namespace engine
