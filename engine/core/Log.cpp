/*
 * Sends each message to up to three places: a colored stderr console, an optional file and the
 * registered listeners. One LogState, built on first use, holds them all. The console switch and
 * minimum level filter the console alone; the file and the listeners are handed messages
 * regardless of them. LogCapture is itself a listener that stores the lines written during its
 * lifetime so they can be searched and counted.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::vector<std::pair<int, Log::Listener>> listeners;
  int nextId = 1;
  int writing = 0;  // nesting depth of Write: removals wait until the outermost one ends
  bool consoleEnabled = true;
  LogLevel consoleLevel = LogLevel::Info;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (s.consoleEnabled && level >= s.consoleLevel) {
    if (!s.console) {
      s.console = spdlog::stderr_color_mt("quiver");
      s.console->set_pattern("[%^%l%$] %v");
    }
    // The message goes in as an argument, not as the format, so braces in it, as in "{x}", are
    // printed as they are.
    s.console->log(ToSpd(level), "{}", message);
  }
  if (s.file) s.file->log(ToSpd(level), "{}", message);
  // Index loop over a copy of each listener: a listener may add or remove listeners. A removed
  // one is only marked (id 0) while lines are being delivered, so no index shifts under us.
  struct Delivering {
    LogState& s;
    explicit Delivering(LogState& st) : s(st) { ++s.writing; }
    // When a listener itself calls Write, the count goes 1, 2, 1, 0, and marked entries are erased
    // only at 0, when no loop still holds an index. Being a destructor, this also runs when a
    // listener throws.
    ~Delivering() {
      if (--s.writing == 0) std::erase_if(s.listeners, [](const auto& p) { return p.first == 0; });
    }
  } delivering(s);
  // The size is read again on each pass, so a listener added during delivery also gets this
  // message.
  for (size_t i = 0; i < s.listeners.size(); ++i) {
    if (s.listeners[i].first == 0) continue;
    auto fn = s.listeners[i].second;
    fn(level, message);
  }
}

int Log::AddListener(Listener listener) {
  LogState& s = State();
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  LogState& s = State();
  if (id == 0) return;
  if (s.writing > 0) {
    for (auto& p : s.listeners)
      if (p.first == id) p.first = 0;
    return;
  }
  std::erase_if(s.listeners, [id](const auto& p) { return p.first == id; });
}

void Log::SetConsoleLevel(LogLevel minimum) {
  State().consoleLevel = minimum;
}
void Log::SetConsoleEnabled(bool enabled) {
  State().consoleEnabled = enabled;
}

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  if (s.file) {
    s.file->flush();
    // spdlog refuses a second logger under a registered name, so the old one must be dropped
    // before the name is used again.
    spdlog::drop("quiver-file");
    s.file.reset();
  }
  if (path.empty()) return;
  try {
    // The false appends to an existing file instead of truncating it.
    s.file = spdlog::basic_logger_mt("quiver-file", path, false);
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->flush_on(spdlog::level::info);
  } catch (const std::exception& e) {
    s.file.reset();
    // No file is set at this point, so the warning can reach only the console and the listeners.
    Write(LogLevel::Warning, std::string("LOG: cannot open log file ") + path + ": " + e.what());
  }
}

LogCapture::LogCapture() {
  // The listener keeps this, so the capture must stay at its address until its destructor removes
  // the listener.
  id_ = Log::AddListener([this](LogLevel level, std::string_view msg) { lines_.push_back({level, std::string(msg)}); });
}

LogCapture::~LogCapture() {
  Log::RemoveListener(id_);
}

bool LogCapture::Contains(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.message.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.level == level && l.message.find(fragment) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

}  // namespace engine
