// The local ad network on its own, with a hand-driven clock: callbacks come in a later frame and
// after their latency, shows refuse what a real SDK refuses, the scripted player's three ways
// through an ad, duplicate closes, and the card (an AdDisplay) driven by a person.
#include "engine/services/LocalAdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"

namespace {

using engine::AdFormat;
using engine::LocalAdNetwork;
using engine::LocalAdScript;
using engine::Time;

constexpr float kFrame = 1.0f / 60.0f;

// Plays the game loop for the network: tests move the static Time fields themselves and then call
// Update. What the callbacks report is kept as text in log, with the clock reading at the same
// index in at.
class LocalAdNetworkTest : public ::testing::Test {
 protected:
  // Time is static and would carry its clock from one test into the next.
  void SetUp() override { Time::Reset(); }
  void TearDown() override { Time::Reset(); }

  // Callbacks of both formats, written as "<format> <callback>" with the frame.
  void Listen(LocalAdNetwork& n) {
    // The callbacks capture the fixture, which outlives the network because each test holds that
    // as a local.
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
      const std::string name = engine::AdFormatName(f);
      engine::AdCallbacks c;
      c.loaded = [this, name](const std::string&, const engine::AdInfo&) { Add(name + " loaded"); };
      c.loadFailed = [this, name](const std::string&, const engine::AdErrorInfo& e) {
        Add(name + " loadFailed " + engine::AdErrorCodeName(e.code));
      };
      c.displayFailed = [this, name](const std::string&, const engine::AdErrorInfo& e, const engine::AdInfo&) {
        Add(name + " displayFailed " + engine::AdErrorCodeName(e.code));
      };
      c.displayed = [this, name](const std::string&, const engine::AdInfo&) { Add(name + " displayed"); };
      c.clicked = [this, name](const std::string&, const engine::AdInfo&) { Add(name + " clicked"); };
      c.hidden = [this, name](const std::string&, const engine::AdInfo&) { Add(name + " hidden"); };
      c.rewardReceived = [this, name](const std::string&, const engine::AdReward& r, const engine::AdInfo&) {
        Add(name + " reward " + std::to_string(r.amount));
      };
      n.SetCallbacks(f, std::move(c));
    }
  }
  void Clear() {
    log.clear();
    at.clear();
  }
  void Add(const std::string& what) {
    log.push_back(what);
    at.push_back(Time::unscaledTime);
  }
  // Frame count and clock move before Update, so the network sees a new frame. Calling Update
  // alone repeats the current frame, which the load test uses.
  void Frame(LocalAdNetwork& n, float dt = kFrame) {
    Time::frameCount += 1;
    Time::unscaledTime += dt;
    n.Update();
  }
  void Seconds(LocalAdNetwork& n, float s) {
    // Rounds to whole frames: 0.5 s is 30 and 0.6 s is 36. Without the added half, a quotient just
    // under 36 would be cut to 35.
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) Frame(n);
  }
  // Initialisation also has to finish in a later frame. A failed ASSERT here leaves only this
  // helper, and the test goes on without its listeners.
  void Init(LocalAdNetwork& n) {
    n.SetSdkKey("key");
    bool done = false;
    n.Initialize([&done] { done = true; });
    EXPECT_FALSE(done) << "never within the call";
    Frame(n);
    ASSERT_TRUE(done);
    Listen(n);
  }
  // Gives the first match, which matters when "hidden" is logged several times, and -1 when the
  // event never came.
  double TimeOf(const std::string& what) const {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i] == what) return at[i];
    return -1.0;
  }

  std::vector<std::string> log;
  std::vector<double> at;
};

TEST_F(LocalAdNetworkTest, LoadsReportInALaterFrameAfterTheirLatencyAndOnlyForTheLoadedUnit) {
  LocalAdScript script;
  script.rewarded.latency = 0.0f;
  // The first load fails with NoFill after 1 s; the second entry keeps the defaults and fills.
  script.interstitial.loads = {{false, engine::AdErrorCode::NoFill, 1.0f}, {}};
  LocalAdNetwork n(script);
  // Listening starts before Init here, so that the refused early load is recorded.
  Listen(n);
  n.Load(AdFormat::Rewarded, "r1");
  Frame(n);
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded loadFailed Unspecified"})) << "before initialisation";
  Clear();
  Init(n);
  n.Load(AdFormat::Rewarded, "r1");
  n.Update();  // the same frame: nothing yet, even with no latency
  EXPECT_TRUE(log.empty());
  Frame(n);
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded loaded"}));
  EXPECT_TRUE(n.IsReady(AdFormat::Rewarded, "r1"));
  EXPECT_FALSE(n.IsReady(AdFormat::Rewarded, "other"));
  EXPECT_FALSE(n.IsReady(AdFormat::Interstitial, "r1"));

  Clear();
  const double asked = Time::unscaledTime;
  n.Load(AdFormat::Interstitial, "i1");
  Seconds(n, 0.5f);
  EXPECT_TRUE(log.empty()) << "the script's latency of 1 s";
  Seconds(n, 0.6f);
  ASSERT_EQ(log, (std::vector<std::string>{"interstitial loadFailed NoFill"}));
  // Callbacks fire only inside Update, so the report can come up to one frame after the full
  // second.
  EXPECT_NEAR(at[0] - asked, 1.0, kFrame + 1e-6);
  n.Load(AdFormat::Interstitial, "i1");  // the list's last entry repeats: fill after 0.5 s
  n.Load(AdFormat::Interstitial, "i1");
  Seconds(n, 0.6f);
  // The earlier failure plus one report for each of the two requests, though both name the same
  // unit.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "interstitial loaded");
}

TEST_F(LocalAdNetworkTest, ShowsRefuseWithoutAnAdOrOverAnOpenOne) {
  LocalAdNetwork n;
  Init(n);
  n.Show(AdFormat::Interstitial, "i1");
  Frame(n);
  EXPECT_EQ(log, (std::vector<std::string>{"interstitial displayFailed FullscreenAdNotReady"}));
  Clear();
  n.Load(AdFormat::Interstitial, "i1");
  n.Load(AdFormat::Rewarded, "r1");
  Seconds(n, 0.6f);
  n.Show(AdFormat::Interstitial, "i1");
  EXPECT_TRUE(n.showing());
  EXPECT_FALSE(n.IsReady(AdFormat::Rewarded, "r1")) << "nothing is ready over an open ad";
  n.Show(AdFormat::Rewarded, "r1");
  Frame(n);
  // The refusal comes after the open ad's "displayed", in the order of the two Show calls.
  EXPECT_EQ(log, (std::vector<std::string>{"interstitial loaded", "rewarded loaded", "interstitial displayed",
                                           "rewarded displayFailed FullscreenAdAlreadyShowing"}));
  // Long enough for the default scripted player to finish and close the interstitial.
  Seconds(n, 6.0f);
  EXPECT_FALSE(n.showing());
  EXPECT_TRUE(n.IsReady(AdFormat::Rewarded, "r1")) << "the refused ad is still there";
  EXPECT_FALSE(n.IsReady(AdFormat::Interstitial, "i1")) << "a shown ad is spent";
}

TEST_F(LocalAdNetworkTest, TheScriptedPlayerWatchesClicksOrClosesEarly) {
  LocalAdScript script;
  // One entry for each play call below, used in order: the first keeps the default and watches to
  // the end, then an early close, a click, and a triple close.
  script.rewarded.shows.resize(4);
  script.rewarded.shows[1].player = LocalAdScript::Player::Close;
  script.rewarded.shows[2].player = LocalAdScript::Player::Click;
  script.rewarded.shows[3].closes = 3;
  script.rewarded.shows[3].closeGap = 1.0f;
  LocalAdNetwork n(script);
  Init(n);
  // Loads again each round because a shown ad is spent. The "loaded" entry is cleared so the log
  // starts at the show, and the seconds given must outlast the whole ad, since it has to be closed
  // at the end.
  auto play = [&](float seconds) {
    Clear();
    n.Load(AdFormat::Rewarded, "r1");
    Seconds(n, 0.6f);
    Clear();
    n.Show(AdFormat::Rewarded, "r1");
    Seconds(n, seconds);
    EXPECT_FALSE(n.showing());
  };
  play(11.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded displayed", "rewarded reward 1", "rewarded hidden"}));
  EXPECT_NEAR(TimeOf("rewarded reward 1") - TimeOf("rewarded displayed"), 10.0, 2 * kFrame);
  play(4.0f);
  // Closing at 3 s comes before the reward at 10 s, so none is reported.
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded displayed", "rewarded hidden"}));
  EXPECT_NEAR(TimeOf("rewarded hidden") - TimeOf("rewarded displayed"), 3.0, 2 * kFrame) << "at the close button";
  play(4.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded displayed", "rewarded clicked", "rewarded hidden"}));
  // Covers the reward at 10 s and two more closes 1 s apart, about 12 s in all.
  play(14.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded displayed", "rewarded reward 1", "rewarded hidden",
                                           "rewarded hidden", "rewarded hidden"}));
  EXPECT_NEAR(at[3] - at[2], 1.0, kFrame + 1e-6);
  EXPECT_NEAR(at[4] - at[3], 1.0, kFrame + 1e-6);
}

// Stands in for the on-screen card. It keeps a copy of the showing, so the test can press its
// close and click like a person would.
struct FakeCard : engine::AdDisplay {
  int shown = 0, updates = 0, hidden = 0;
  engine::AdShowing ad;
  void ShowAd(const engine::AdShowing& a) override {
    ++shown;
    ad = a;
  }
  void UpdateAd(const engine::AdShowing& a) override {
    ++updates;
    // Only the changing fields are copied; the callbacks stay those given to ShowAd.
    ad.elapsed = a.elapsed;
    ad.rewardEarned = a.rewardEarned;
  }
  void HideAd() override { ++hidden; }
};

TEST_F(LocalAdNetworkTest, InAWindowThePersonOnTheCardDecidesAndCannotCloseBeforeItMay) {
  FakeCard card;
  engine::AdDisplay::Set(&card);
  // With true the scripted player stays out: the ad is still open after 22 s, while the default
  // network closes one within 6 s.
  LocalAdNetwork n({}, true);
  Init(n);
  n.Load(AdFormat::Interstitial, "i1");
  Seconds(n, 0.6f);
  Clear();
  n.Show(AdFormat::Interstitial, "i1");
  EXPECT_EQ(card.shown, 1);
  Seconds(n, 2.0f);
  card.ad.close();  // too early: the close button is not there yet
  Seconds(n, 20.0f);
  EXPECT_TRUE(n.showing()) << "nobody closes it but the person";
  EXPECT_TRUE(card.ad.closable());
  card.ad.click();
  card.ad.close();
  // The card is hidden within the close call itself; the "hidden" callback is checked only after
  // the next frame.
  EXPECT_EQ(card.hidden, 1);
  Frame(n);
  EXPECT_EQ(log, (std::vector<std::string>{"interstitial displayed", "interstitial clicked", "interstitial hidden"}));
  EXPECT_GT(card.updates, 60);
  card.ad.close();  // a second press after the close does nothing
  Frame(n);
  EXPECT_EQ(log.size(), 3u);
  // The card is a local, so the static pointer to it must be dropped before it goes out of scope.
  engine::AdDisplay::Clear(&card);
}

}  // namespace
