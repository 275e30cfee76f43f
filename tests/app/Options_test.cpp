// The command line's numbers: each has its range, and anything outside it (or not a number) is a
// bad command line, exit 2 with a message naming the option, before anything runs.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the table below. `errContains` is matched as a substring of the error output and is
// read only for refused rows, so accepted rows leave it empty.
struct NumberCase {
  std::vector<std::string> args;  // after the program name
  bool accepted;
  std::string errContains;  // when refused
};

// Gives back no value when parsing lets the program go on, otherwise the exit code to end with.
// The argv entries point into `args`, which must stay alive through the call, and no null pointer
// closes the list, so the count alone marks its end. `err` is overwritten on each call; standard
// output text is dropped.
std::optional<int> Parse(const std::vector<std::string>& args, app::Options& options, std::string& err) {
  std::vector<const char*> argv{"quiver"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, errStream;
  auto code = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, out, errStream);
  err = errStream.str();
  return code;
}

TEST(Options, NumbersOutsideTheirRangeAreABadCommandLine) {
  // Rows sit in pairs around each limit: 18446744073709551615 is the largest 64-bit unsigned value
  // and passes, one more is refused; 2147483647 and 2147483648 do the same for a 32-bit int. 1e400
  // is too large for a double. `--levels` without `--autoplay` is refused even with a good number,
  // and the message must name the option it lacks.
  const std::vector<NumberCase> cases = {
      {{"--seed", "0"}, true, ""},
      {{"--seed", "18446744073709551615"}, true, ""},
      {{"--seed", "-1"}, false, "--seed"},
      {{"--seed", "18446744073709551616"}, false, "--seed"},
      {{"--seed", "1.5"}, false, "--seed"},
      {{"--seed", "0x10"}, false, "--seed"},
      {{"--seed", ""}, false, "--seed"},
      {{"--frames", "1"}, true, ""},
      {{"--frames", "2147483647"}, true, ""},
      {{"--frames", "0"}, false, "--frames"},
      {{"--frames", "-5"}, false, "--frames"},
      {{"--frames", "2147483648"}, false, "from 1 to 2147483647"},
      {{"--frames", "99999999999999999999"}, false, "--frames"},
      {{"--frames", "10 "}, false, "--frames"},
      {{"--frames", "many"}, false, "--frames"},
      {{"--autoplay", "--levels", "30"}, true, ""},
      {{"--autoplay", "--levels", "1000000"}, true, ""},
      {{"--autoplay", "--levels", "0"}, false, "--levels"},
      {{"--autoplay", "--levels", "1000001"}, false, "--levels"},
      {{"--autoplay", "--levels", "2147483648"}, false, "--levels"},
      {{"--levels", "3"}, false, "--autoplay"},
      {{"--screenshot", "x.png", "--after", "0"}, true, ""},
      {{"--screenshot", "x.png", "--after", "2.5"}, true, ""},
      {{"--screenshot", "x.png", "--after", "86400"}, true, ""},
      {{"--screenshot", "x.png", "--after", "-0.1"}, false, "--after"},
      {{"--screenshot", "x.png", "--after", "86401"}, false, "--after"},
      {{"--screenshot", "x.png", "--after", "1e400"}, false, "--after"},
      {{"--screenshot", "x.png", "--after", "nan"}, false, "--after"},
      {{"--screenshot", "x.png", "--after", "inf"}, false, "--after"},
      {{"--screenshot", "x.png", "--after", "3s"}, false, "--after"},
  };
  for (const NumberCase& c : cases) {
    // The quotes make an empty argument or a trailing space, as in '10 ', visible in a failure
    // message.
    std::string joined;
    for (const std::string& a : c.args) joined += "'" + a + "' ";
    SCOPED_TRACE(joined);
    // Fresh for each row, so no value parsed earlier carries over.
    app::Options options;
    std::string err;
    const auto code = Parse(c.args, options, err);
    if (c.accepted) {
      EXPECT_FALSE(code.has_value()) << err;
    } else {
      // Must be fatal: the next line dereferences `code`.
      ASSERT_TRUE(code.has_value());
      EXPECT_EQ(*code, app::kExitBadInput);
      EXPECT_NE(err.find(c.errContains), std::string::npos) << err;
    }
  }
}

TEST(Options, NumbersInRangeReachTheirFields) {
  app::Options options;
  std::string err;
  ASSERT_FALSE(Parse({"--headless", "--seed", "18446744073709551615", "--frames", "2147483647", "--autoplay",
                      "--levels", "1000000"},
                     options, err)
                   .has_value())
      << err;
  // The top value would not survive a detour through a signed or floating-point type.
  EXPECT_EQ(options.seed, UINT64_MAX);
  EXPECT_EQ(options.frames, 2147483647);
  EXPECT_EQ(options.levels, 1000000);

  // Only the screenshot options are given here, so seed and frames show their untouched defaults.
  app::Options defaults;
  ASSERT_FALSE(Parse({"--screenshot", "x.png", "--after", "2.5"}, defaults, err).has_value()) << err;
  EXPECT_EQ(defaults.seed, 1u);
  EXPECT_FALSE(defaults.frames.has_value());
  EXPECT_FLOAT_EQ(defaults.screenshotAfter, 2.5f);
}

}  // namespace
