// The seeded random source and the log capture tests rely on.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using engine::Random;

// Checks a seeded random source by drawing many values and testing their bounds and spread, and
// checks the log by capturing what is written to it. The random source is one state shared by
// static calls, so the tests seed it before drawing, which makes a run repeatable. Captures and
// listeners receive lines side by side from the moment they register until they go.
TEST(Random, IntegerRangeExcludesTheUpperBound) {
  struct Case {
    int lo, hi;
  };
  for (const Case& c : {Case{0, 3}, Case{-2, 2}, Case{5, 6}, Case{10, 20}}) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    Random::Seed(11);
    std::set<int> seen;
    // With at most ten values in a range, 4000 draws make a missing one practically impossible.
    for (int i = 0; i < 4000; ++i) {
      const int v = Random::Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << "every value in range comes up";
  }
  EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its minimum";
  // With reversed bounds the result is the first argument, 4, not the smaller of the two.
  EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST(Random, FullIntegerRangeStaysInBounds) {
  Random::Seed(3);
  for (int i = 0; i < 2000; ++i) {
    // The width of this range is 2^32 - 1, which overflows an int if computed as hi - lo. The same
    // goes for -5 to INT_MAX below.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    const int w = Random::Range(-5, INT_MAX);
    ASSERT_GE(w, -5);
  }
}

TEST(Random, FloatRangeIncludesBothBounds) {
  Random::Seed(5);
  // Each extreme starts at the opposite end, so the first draw can pull both in.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float r = Random::Range(-2.0f, 3.0f);
    ASSERT_GE(r, -2.0f);
    ASSERT_LE(r, 3.0f);
  }
  // About 20 of the 20000 draws should fall in the lowest thousandth, and as many in the highest.
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, SeedingReproducesTheSequence) {
  auto draw = [](uint64_t seed) {
    Random::Seed(seed);
    std::vector<uint64_t> v;
    for (int i = 0; i < 8; ++i) v.push_back(Random::Next());
    v.push_back(static_cast<uint64_t>(Random::Range(0, 1000)));
    v.push_back(static_cast<uint64_t>(Random::Range(0.0f, 1.0f) * 1e6f));
    return v;
  };
  // Each call reseeds first, so draws made by the earlier call leave no trace.
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
  EXPECT_NE(draw(0), draw(1));
}

TEST(LogCapture, RecordsLinesInOrderWithLevels) {
  engine::LogCapture outer;
  {
    engine::LogCapture inner;
    engine::Log::Info("GAME: one");
    engine::Log::Warning("PHYSICS: two");
    engine::Log::Error("AUDIO: three");
    ASSERT_EQ(inner.lines().size(), 3u);
    EXPECT_EQ(inner.lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(inner.lines()[1].message, "PHYSICS: two");
    EXPECT_TRUE(inner.Contains("three"));
    EXPECT_TRUE(inner.Contains(engine::LogLevel::Warning, "PHYSICS"));
    // Level and text must match on the same line: an Error exists and "PHYSICS" exists, but not
    // together.
    EXPECT_FALSE(inner.Contains(engine::LogLevel::Error, "PHYSICS"));
    EXPECT_EQ(inner.Count(engine::LogLevel::Error), 1);
    // Empties the inner capture alone; the outer one keeps its three lines and reaches four below.
    inner.Clear();
    EXPECT_TRUE(inner.lines().empty());
  }
  engine::Log::Info("after inner");
  EXPECT_EQ(outer.lines().size(), 4u) << "both captures saw every line; the closed one stopped";
  EXPECT_EQ(outer.lines().back().message, "after inner");
  EXPECT_STREQ(engine::LogLevelName(engine::LogLevel::Warning), "warning");
}

TEST(LogCapture, ListenersMayRemoveThemselvesWhileALineIsDelivered) {
  std::vector<std::string> got;
  int id = 0;
  // The lambda captures id by reference because the value is not known until AddListener returns.
  id = engine::Log::AddListener([&](engine::LogLevel, std::string_view m) {
    got.emplace_back(m);
    engine::Log::RemoveListener(id);
  });
  engine::LogCapture after;
  engine::Log::Info("first");
  engine::Log::Info("second");
  EXPECT_EQ(got, (std::vector<std::string>{"first"}));
  // Registered behind the listener that removes itself, this capture must not be skipped when the
  // list shrinks during delivery.
  EXPECT_EQ(after.lines().size(), 2u);
}
