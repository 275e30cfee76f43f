#pragma once
// Platform log: three levels, a module prefix by convention ("PHYSICS: ..."), and listeners
// (the test capture sink, the runner's trace) that see every line in order.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
 public:
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  using Listener = std::function<void(LogLevel, std::string_view)>;
  // Returns an id for RemoveListener. Listeners run in the order they were added.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // Console output (stderr). On by default; tests and the headless runner may turn it down.
  static void SetConsoleLevel(LogLevel minimum);
  static void SetConsoleEnabled(bool enabled);
  // Also append every line to this file ("" closes it).
  static void SetFile(const std::string& path);
};

// Records every log line while alive; tests assert on it.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string message;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int id_ = 0;
  std::vector<Line> lines_;
};

}  // namespace engine
