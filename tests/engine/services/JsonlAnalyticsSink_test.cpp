// The analytics file: events in their order with their parameters in order, written only when
// the buffer is sent, whole lines after a torn write, rotation past the size limit.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/services/JsonlAnalyticsSink.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Suite, test, name and process id make the path unique, so tests running in parallel don't share
// a file. Leftovers under the same path are removed first, and the directory stays behind after
// the test.
fs::path Scratch(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir =
      fs::path(::testing::TempDir()) / "quiver-tests" /
      (std::string(info->test_suite_name()) + "." + info->name() + "." + name + "." + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A malformed line makes parse throw, which fails the calling test. A file that can't be opened
// gives an empty vector, so callers check the size before they index.
std::vector<ordered_json> ReadLines(const fs::path& p) {
  std::vector<ordered_json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(ordered_json::parse(line));
  return out;
}

// Relies on ordered_json keeping insertion order; plain nlohmann::json sorts its keys and would
// hide a wrong order.
std::vector<std::string> KeysOf(const ordered_json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

struct SinkTest : ::testing::Test {
  void SetUp() override {
    engine::Platform::ResetForTests();
    // A fixed clock makes the time field exact: these ticks must read 1970-01-01T00:00:00.
    engine::Platform::clockOverride = [] { return engine::Platform::kUnixEpochTicks; };
  }
  void TearDown() override {
    // The trace callback may hold a reference to a test's local vector, so it must not outlive
    // that test.
    engine::Trace::SetSink(nullptr);
    engine::Platform::ResetForTests();
  }
};

TEST_F(SinkTest, EventsReachTheFileOnlyWhenSentWithTheirParametersInOrder) {
  const fs::path file = Scratch("f") / "analytics.jsonl";
  std::vector<ordered_json> traced;
  engine::Trace::SetSink([&traced](const ordered_json& r) { traced.push_back(r); });
  engine::JsonlAnalyticsSink sink(file.string());
  engine::AnalyticsParams p;
  // Names out of alphabetical order: the file must keep the order they were added in.
  p.Add("zeta", 3).Add("alpha", std::string("x")).Add("mid", true);
  sink.ReportEvent("first", p);
  sink.ReportEvent("second", {});
  // Passes whether the sink creates its file early or not, as long as it holds no bytes.
  EXPECT_FALSE(fs::exists(file) && fs::file_size(file) > 0) << "nothing is written before the buffer is sent";
  ASSERT_EQ(traced.size(), 2u) << "the trace sees each event when it is reported";
  EXPECT_EQ(traced[0]["kind"], "analytics");
  EXPECT_EQ(KeysOf(traced[0]["params"]), (std::vector<std::string>{"zeta", "alpha", "mid"}));

  sink.Flush();
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["time"], "1970-01-01T00:00:00");
  EXPECT_EQ(lines[0]["event"], "first");
  EXPECT_EQ(KeysOf(lines[0]["params"]), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(lines[0]["params"]["zeta"], 3);
  EXPECT_EQ(lines[0]["params"]["alpha"], "x");
  EXPECT_EQ(lines[0]["params"]["mid"], true);
  // An event without parameters still writes an empty object, not null.
  EXPECT_EQ(lines[1]["params"], ordered_json::object());

  // A later sink appends to the same file.
  {
    // The first sink is still alive here, but its buffer was already flushed, so "third" lands
    // after its two lines.
    engine::JsonlAnalyticsSink again(file.string());
    again.ReportEvent("third", {});
  }  // sent when it goes
  lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]["event"], "third");
}

TEST_F(SinkTest, ATornLastLineIsCutWhenTheFileIsOpenedAgain) {
  const fs::path file = Scratch("f") / "analytics.jsonl";
  {
    std::ofstream out(file, std::ios::binary);
    // The second record stops inside a key and has no newline. Appending straight after it would
    // join "next" to the fragment, and the parse would throw.
    out << R"({"event":"whole","params":{}})"
        << "\n"
        << R"({"event":"torn","par)";
  }
  engine::JsonlAnalyticsSink sink(file.string());
  sink.ReportEvent("next", {});
  sink.Flush();
  const auto lines = ReadLines(file);  // parses every line, or the test fails
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "whole");
  EXPECT_EQ(lines[1]["event"], "next");
}

TEST_F(SinkTest, TheFileIsRotatedBeforeItGrowsPastItsLimit) {
  const fs::path dir = Scratch("f");
  const fs::path file = dir / "analytics.jsonl";
  // The limit is in bytes. The time, the long value and its name alone take 19 + 60 + 10 = 89
  // bytes a line, so 12 events need over 1068 bytes. That is more than two files of 300 can hold,
  // so the rotated file has to be replaced along the way.
  engine::JsonlAnalyticsSink sink(file.string(), 300);
  engine::AnalyticsParams p;
  p.Add("level_name", std::string(60, 'a'));
  int sent = 0;
  for (int i = 0; i < 12; ++i) {
    // The parameters are reused and n is added again under the same name; the checks below need
    // its latest value to be the one read back.
    p.Add("n", i);
    sink.ReportEvent("e", p);
    sink.Flush();
    ++sent;
  }
  ASSERT_TRUE(fs::exists(sink.rotatedPath()));
  EXPECT_LE(fs::file_size(file), 300u);
  EXPECT_LE(fs::file_size(sink.rotatedPath()), 300u);
  // The newest events are in the current file, the ones before them in the rotated one, in order.
  const auto now = ReadLines(file);
  const auto before = ReadLines(sink.rotatedPath());
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(now.back()["params"]["n"], sent - 1);
  // The number continues across the two files, so rotation neither drops nor repeats an event at
  // the boundary.
  EXPECT_EQ(before.back()["params"]["n"].get<int>() + 1, now.front()["params"]["n"].get<int>());
  // Only two files are kept.
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 2);
}

TEST(JsonlAnalyticsSinkTime, LocalClockReadingsFormatAsCalendarTimes) {
  struct Case {
    int64_t seconds;  // since 1 January of year 1
    const char* text;
  };
  const int64_t epoch = engine::Platform::kUnixEpochTicks / engine::Platform::kTicksPerSecond;
  // 951782400 s after the Unix epoch is midnight on 29 February 2000, a leap day in a century
  // year, and 3723 s adds 1 h 2 min 3 s. The last case is one second before 2026 begins.
  for (const Case& c :
       {Case{0, "0001-01-01T00:00:00"}, Case{epoch, "1970-01-01T00:00:00"},
        Case{epoch + 951782400 + 3723, "2000-02-29T01:02:03"}, Case{epoch + 1767225599, "2025-12-31T23:59:59"}})
    EXPECT_EQ(engine::JsonlAnalyticsSink::FormatTicks(c.seconds * engine::Platform::kTicksPerSecond), c.text);
}

}  // namespace
