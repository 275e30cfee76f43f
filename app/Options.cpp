#include "app/Options.h"

#include <ostream>

#include <CLI/CLI.hpp>

#include "app/Version.h"

namespace app {

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err) {
  CLI::App cli{"Quiver: a 3D archery game. Without --headless it opens a window."};
  cli.set_version_flag("--version", std::string("quiver ") + VersionString());
  cli.add_flag("--headless", options.headless, "Run without a window, sound or GPU, at a fixed 1/60 s frame time");
  cli.add_option("--data-dir", options.dataDir,
                 "Folder for the saved record, analytics and logs (default: the per-user data folder; "
                 "headless: a fresh temporary folder)");
  cli.add_option("--seed", options.seed, "Seed of the random source")->capture_default_str();
  cli.add_option("--frames", options.frames, "Stop after this many frames, then quit as a player would")
      ->check(CLI::PositiveNumber);
  cli.add_option("--scenario", options.scenarioFile, "Scenario file to play (JSON, see docs/scenario.md)")
      ->check(CLI::ExistingFile);
  cli.add_option("--trace", options.traceFile,
                 "Write the event trace as JSON Lines to this file ('-': standard output)");
  CLI::Option* autoplay =
      cli.add_flag("--autoplay", options.autoplay,
                   "The autoplay bot plays, with taps and button clicks as a player would (in a window F2 toggles it)");
  cli.add_option("--levels", options.levels,
                 "With --autoplay: quit after this many levels have ended (won or lost), printing a line per level")
      ->check(CLI::PositiveNumber)
      ->needs(autoplay);
  CLI::Option* screenshot = cli.add_option(
      "--screenshot", options.screenshotFile,
      "Window: render one frame to this PNG after --after seconds of game time, then quit as a player would "
      "(with --scenario the scenario plays until then)");
  cli.add_option("--after", options.screenshotAfter,
                 "With --screenshot: seconds of game time before the picture (default 1)")
      ->check(CLI::NonNegativeNumber)
      ->needs(screenshot);
  cli.add_option("--log-level", options.logLevel, "Console log level: info, warning, error or off")
      ->check(CLI::IsMember({"info", "warning", "error", "off"}));

  try {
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

  if (options.logLevel.empty()) options.logLevel = options.headless ? "warning" : "info";
  options.consoleLogOff = options.logLevel == "off";
  if (options.logLevel == "info") options.consoleLevel = engine::LogLevel::Info;
  if (options.logLevel == "warning") options.consoleLevel = engine::LogLevel::Warning;
  if (options.logLevel == "error") options.consoleLevel = engine::LogLevel::Error;
  return std::nullopt;
}

}  // namespace app
