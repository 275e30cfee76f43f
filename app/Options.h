#pragma once
// The command line of the quiver executable.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace app {

// Exit codes of the quiver executable.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,    // a scenario step or expectation failed
  kExitBadInput = 2,  // bad command line, unreadable or malformed scenario
};

// The ranges of the command line's numbers. A frame count of 2^31-1 is over a year of play at 60
// frames a second; a bot run of a million levels, weeks; a screenshot a day into the game, plenty.
constexpr int64_t kMaxFrames = 2147483647;
constexpr int kMaxLevels = 1000000;
constexpr double kMaxScreenshotAfter = 86400.0;

struct Options {
  bool headless = false;
  std::string dataDir;  // empty: the default folder for the mode
  uint64_t seed = 1;
  std::optional<int64_t> frames;  // stop after this many frames
  std::string scenarioFile;       // empty: no scenario
  std::string traceFile;          // empty: no trace; "-": standard output
  bool autoplay = false;          // the autoplay bot plays (a window toggles it with F2)
  std::optional<int> levels;      // with autoplay: quit after this many level ends
  std::string screenshotFile;     // window: render one frame to this PNG, then quit
  float screenshotAfter = 1.0f;   // seconds of game time before the screenshot
  std::string logLevel;           // empty: the mode's default ("info" in a window, "warning" headless)
  bool consoleLogOff = false;     // --log-level off
  engine::LogLevel consoleLevel = engine::LogLevel::Warning;
  bool dev = false;  // the developer aids in any build (see DeveloperAids.h)
};

// Parses argv. Returns nullopt when the program should go on with `options`; otherwise the exit
// code to return at once (0 after --help or --version, 2 after a bad command line). Help and
// version go to `out`, errors to `err`.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err);

}  // namespace app
