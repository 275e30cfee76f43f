// Delayed calls, weighted random choices and the tap catcher's log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/RandomHelper.h"
#include "game/core/SpriteTapCatcher.h"

namespace corehelpers {
// Outside the unnamed namespace: the component macro's constants must have external linkage.
class Owner : public engine::Component {
  ENGINE_COMPONENT(Owner)
};
}  // namespace corehelpers

namespace {

using corehelpers::Owner;
constexpr float kFrame = 1.0f / 60.0f;

// Every test gets its own scene and owner, but engine::Time::timeScale is static and outlives the
// fixture. TearDown sets it back to 1 so that a slowed test can't stretch the waits of the next
// one.
struct DelayedCallTest : ::testing::Test {
  void TearDown() override { engine::Time::timeScale = 1.0f; }
  engine::Scene scene;
  // The initialiser uses scene, and members are initialised in declaration order, so this field
  // has to stay below it.
  Owner* owner = scene.CreateObject("Owner")->AddComponent<Owner>();
};

TEST_F(DelayedCallTest, ZeroDelayRunsOnALaterFrameNotInTheCall) {
  int calls = 0;
  DelayedCallUtil::DelayedCall(
      owner, 0.0f, [&] { ++calls; }, false);
  EXPECT_EQ(calls, 0);
  scene.Tick(kFrame);
  EXPECT_EQ(calls, 1);
  scene.Tick(kFrame);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayedCallTest, EndsWithoutTheCallbackWhenItsOwnerStops) {
  struct Case {
    const char* label;
    void (*stop)(Owner&);
  };
  const Case cases[] = {
      {"disabled", [](Owner& o) { o.SetEnabled(false); }},
      {"object deactivated", [](Owner& o) { o.gameObject()->SetActive(false); }},
      {"all routines stopped", [](Owner& o) { o.StopAllCoroutines(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Owner* o = scene.CreateObject(c.label)->AddComponent<Owner>();
    int calls = 0;
    DelayedCallUtil::DelayedCall(
        o, 0.1f, [&] { ++calls; }, false);
    // One frame lets the wait begin, using about 0.017 s of its 0.1 s, so the stop lands in the
    // middle of it. The 30 frames that follow cover 0.5 s, long enough for a surviving call to
    // show up.
    scene.Tick(kFrame);
    c.stop(*o);
    for (int i = 0; i < 30; ++i) scene.Tick(kFrame);
    EXPECT_EQ(calls, 0);
  }
  // Stopped early by its handle.
  int calls = 0;
  auto handle = DelayedCallUtil::DelayedCall(
      owner, 0.1f, [&] { ++calls; }, false);
  // Here no frame has passed since the call, so the handle must already be usable before the first
  // tick.
  owner->StopCoroutine(handle);
  for (int i = 0; i < 30; ++i) scene.Tick(kFrame);
  EXPECT_EQ(calls, 0);
}

TEST_F(DelayedCallTest, HalfTimeScaleStretchesGameTimeWaitsButNotRealTimeOnes) {
  // At half scale, one second of game time takes two real seconds, about 120 frames. The 180
  // frames below last 3 s, which leaves room for both waits to end.
  engine::Time::timeScale = 0.5f;
  // Both start at -1, so a callback that didn't run fails the checks below instead of passing as
  // time zero.
  double scaledAt = -1, realAt = -1;
  const double start = engine::Time::unscaledTime;
  DelayedCallUtil::DelayedCall(
      owner, 1.0f, [&] { scaledAt = engine::Time::unscaledTime - start; }, false);
  DelayedCallUtil::DelayedCall(
      owner, 1.0f, [&] { realAt = engine::Time::unscaledTime - start; }, true);
  DelayedCallUtil::DelayedCall(owner, 1.0f, nullptr, false);  // an empty callback just ends
  for (int i = 0; i < 180; ++i) scene.Tick(kFrame);
  EXPECT_NEAR(scaledAt, 2.0, 2 * kFrame);
  EXPECT_NEAR(realAt, 1.0, 2 * kFrame);
}

TEST(RandomHelperTest, WeightedIndexEdgeCases) {
  engine::Random::Seed(11);
  EXPECT_EQ(RandomHelper::Random(std::vector<float>{}), -1);
  // With no positive weight there is nothing to choose by, and the result settles on index 0.
  // Repeating it shows that this isn't a lucky draw.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomHelper::Random(std::vector<float>{0, 0, 0}), 0);
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(RandomHelper::Random(1.0f));

  int ones = 0;
  const int n = 8000;
  for (int i = 0; i < n; ++i) {
    // Weights 1 and 3 sum to 4, so index 1 is due in 3/4 of the draws. Over 8000 draws the
    // standard deviation is about 0.005, which puts the 0.03 tolerance near six deviations.
    const int k = RandomHelper::Random(std::vector<float>{1, 3});
    ASSERT_TRUE(k == 0 || k == 1);
    // Since k is 0 or 1, the sum counts the picks of index 1.
    ones += k;
  }
  EXPECT_NEAR(static_cast<double>(ones) / n, 0.75, 0.03);
}

TEST(RandomHelperTest, WeightedElementWithMismatchedLengthsLogsAndReturnsEmpty) {
  engine::LogCapture log;
  const std::vector<std::string> three{"a", "b", "c"};
  EXPECT_EQ(RandomHelper::Random(three, {1.0f, 1.0f}), "");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Utils:random(list, weights):list.count != weights.count!!! list.count = 3, "
                           "weights.count = 2"));
  log.Clear();
  EXPECT_EQ(RandomHelper::Random(std::vector<std::string>{}, {1.0f}), "");  // empty: no message
  EXPECT_TRUE(log.lines().empty());
  // The first two weights are zero, so the third element is the one possible result, whatever the
  // seed.
  EXPECT_EQ(RandomHelper::Random(three, {0.0f, 0.0f, 5.0f}), "c");
}

TEST(SpriteTapCatcherTest, LogsEachEventOnlyWithShowLog) {
  engine::Scene scene;
  auto* tap = scene.CreateObject("Aim_1")->AddComponent<SpriteTapCatcher>();
  int clicks = 0;
  glm::vec2 at{0.0f};
  tap->AddClick(tap, [&](const engine::PointerEventData& e) {
    ++clicks;
    at = e.position;
  });
  engine::PointerEventData e;
  e.position = {120.0f, 340.0f};
  auto all = [&] {
    tap->OnPointerEnter(e);
    tap->OnPointerDown(e);
    tap->OnPointerUp(e);
    tap->OnPointerClick(e);
    tap->OnPointerExit(e);
  };
  for (bool showLog : {false, true}) {
    SCOPED_TRACE(showLog);
    tap->showLog = showLog;
    // A new capture for each pass keeps the lines of one showLog setting out of the other's check.
    engine::LogCapture log;
    all();
    std::vector<std::string> lines;
    for (const auto& l : log.lines()) lines.push_back(l.message);
    if (showLog) {
      EXPECT_EQ(lines,
                (std::vector<std::string>{"Enter Aim_1", "Down Aim_1", "Up Aim_1", "Click Aim_1", "Exit Aim_1"}));
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  EXPECT_EQ(clicks, 2);  // forwarded either way
  EXPECT_EQ(at, glm::vec2(120.0f, 340.0f));
}

}  // namespace
