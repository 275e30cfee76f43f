/*
 * Turns argv into Options in two passes. CLI11 first matches the flags, checks which options need
 * each other and answers --help and --version; the numbers arrive as plain text and are then
 * converted and range-checked by the two readers below. The first bad number stops the rest and
 * yields kExitBadInput with a message, while nullopt tells the caller to go on. The console log
 * level is settled last, since its default depends on --headless.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include <CLI/CLI.hpp>

#include "app/Version.h"

namespace app {
namespace {

// Numbers are read here rather than by the parser, which wraps "-1" into an unsigned seed and
// takes a frame count beyond any run: each has its range, and anything else is a bad command line.
template <typename T>
bool ReadInteger(const std::string& option, const std::string& text, T min, T max, T& value, std::string& error) {
  T parsed{};
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and, for an unsigned T, takes no minus sign, so "-1" as a seed
  // fails at its first character instead of wrapping.
  const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  // "12x" parses as 12 but leaves ptr short of the end, and a number too big for T sets ec; both
  // are refused.
  if (text.empty() || ec != std::errc{} || ptr != end || parsed < min || parsed > max) {
    error = option + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) + " (got '" +
            text + "')";
    return false;
  }
  // Assigned only after the checks, so a refused number leaves the caller's value as it was.
  value = parsed;
  return true;
}

bool ReadSeconds(const std::string& option, const std::string& text, double min, double max, float& value,
                 std::string& error) {
  char* end = nullptr;
  // Empty text is caught apart because strtod would give 0 for it, with nothing left over, and 0
  // can lie within the range.
  const double parsed = text.empty() ? NAN : std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan". The isfinite test is needed because both range comparisons
  // are false for a NaN, which would otherwise pass.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed < min || parsed > max) {
    error = option + " must be a number of seconds from " + std::to_string(static_cast<int>(min)) + " to " +
            std::to_string(static_cast<int>(max)) + " (got '" + text + "')";
    return false;
  }
  value = static_cast<float>(parsed);
  return true;
}

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err) {
  CLI::App cli{"Quiver: a 3D archery game. Without --headless it opens a window."};
  cli.set_version_flag("--version", std::string("quiver ") + VersionString());
  cli.add_flag("--headless", options.headless, "Run without a window, sound or GPU, at a fixed 1/60 s frame time");
  cli.add_option("--data-dir", options.dataDir,
                 "Folder for the saved record, analytics and logs (default: the per-user data folder; "
                 "headless: a fresh temporary folder)");
  // The parser keeps references to these strings and fills them during cli.parse, so they must
  // live until then.
  std::string seedText, framesText, levelsText, afterText;
  CLI::Option* seedOption = cli.add_option("--seed", seedText, "Seed of the random source, 0 to 2^64-1 (default 1)");
  CLI::Option* framesOption = cli.add_option(
      "--frames", framesText,
      "Stop after this many frames (1 to " + std::to_string(kMaxFrames) + "), then quit as a player would");
  cli.add_option("--scenario", options.scenarioFile, "Scenario file to play (JSON, see docs/scenario.md)")
      ->check(CLI::ExistingFile);
  cli.add_option("--trace", options.traceFile,
                 "Write the event trace as JSON Lines to this file ('-': standard output)");
  CLI::Option* autoplay =
      cli.add_flag("--autoplay", options.autoplay,
                   "The autoplay bot plays, with taps and button clicks as a player would (in a window F2 toggles it)");
  CLI::Option* levelsOption =
      cli.add_option("--levels", levelsText,
                     "With --autoplay: quit after this many levels have ended (won or lost, 1 to " +
                         std::to_string(kMaxLevels) + "), printing a line per level")
          ->needs(autoplay);
  CLI::Option* screenshot = cli.add_option(
      "--screenshot", options.screenshotFile,
      "Window: render one frame to this PNG after --after seconds of game time, then quit as a player would "
      "(with --scenario the scenario plays until then)");
  CLI::Option* afterOption = cli.add_option("--after", afterText,
                                            "With --screenshot: seconds of game time before the picture (0 to " +
                                                std::to_string(static_cast<int>(kMaxScreenshotAfter)) + ", default 1)")
                                 ->needs(screenshot);
  cli.add_option("--log-level", options.logLevel, "Console log level: info, warning, error or off")
      ->check(CLI::IsMember({"info", "warning", "error", "off"}));
  cli.add_flag("--dev", options.dev,
               "Developer aids in any build: the level-jump buttons and the frame-rate label (on by default "
               "only in a development build run from its build folder)");

  try {
    // In CLI11 the help and version exceptions derive from ParseError, so their handlers must come
    // before the general one, or --help would end as a bad command line.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << cli.help();
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    out << cli.version() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "quiver: " << e.what() << "\n"
        << "Run with --help for the options.\n";
    return kExitBadInput;
  }

  std::string error;
  bool ok = true;
  // count() tells a given option from an absent one: without --seed the empty text is not read and
  // the default seed stays.
  if (ok && seedOption->count() > 0) ok = ReadInteger<uint64_t>("--seed", seedText, 0, UINT64_MAX, options.seed, error);
  if (ok && framesOption->count() > 0) {
    // Read into a local so that options.frames stays empty unless the number is good; an engaged
    // value overrides the headless runner's default limit.
    int64_t frames = 0;
    ok = ReadInteger<int64_t>("--frames", framesText, 1, kMaxFrames, frames, error);
    if (ok) options.frames = frames;
  }
  if (ok && levelsOption->count() > 0) {
    int levels = 0;
    ok = ReadInteger<int>("--levels", levelsText, 1, kMaxLevels, levels, error);
    if (ok) options.levels = levels;
  }
  if (ok && afterOption->count() > 0)
    ok = ReadSeconds("--after", afterText, 0.0, kMaxScreenshotAfter, options.screenshotAfter, error);
  if (!ok) {
    err << "quiver: " << error << "\n"
        << "Run with --help for the options.\n";
    return kExitBadInput;
  }

  if (options.logLevel.empty()) options.logLevel = options.headless ? "warning" : "info";
  // "off" matches none of the three levels below, so consoleLevel keeps its earlier value and this
  // flag alone carries the choice.
  options.consoleLogOff = options.logLevel == "off";
  if (options.logLevel == "info") options.consoleLevel = engine::LogLevel::Info;
  if (options.logLevel == "warning") options.consoleLevel = engine::LogLevel::Warning;
  if (options.logLevel == "error") options.consoleLevel = engine::LogLevel::Error;
  return std::nullopt;
}

}  // namespace app
