// SendAnalytickSystem in the real game scene: the queue of SendInPackages (sent whole past 20
// events, in order), events sent one by one without it, the social mirror, free-skill and direct
// events, and "level_loop" at the collection's edges.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AnalyticsSink.h"
#include "engine/services/LocalSocialSdk.h"
#include "engine/services/SocialSdk.h"
#include "game/core/AnalyticsFeature.h"
#include "game/level/GameSceneTest.h"
#include "game/services/SendAnalytickSystem.h"

namespace {

// One reported event. flushesBefore is the flush counter as it stood when the event arrived, so
// the difference between two records tells how many times the buffer was sent between them.
struct Sent {
  std::string name;
  engine::AnalyticsParams params;
  int flushesBefore = 0;
};

// Records what the game reports and when it sends the buffer.
class RecordingSink final : public engine::AnalyticsSink {
 public:
  // The sink writes through pointers into the fixture's vector and counter, which it does not own.
  // The results therefore stay readable after the sink itself has been handed to Install.
  explicit RecordingSink(std::vector<Sent>* out, int* flushes) : out_(out), flushes_(flushes) {}
  void ReportEvent(const std::string& name, const engine::AnalyticsParams& params) override {
    out_->push_back({name, params, *flushes_});
  }
  void Flush() override { ++*flushes_; }

 private:
  std::vector<Sent>* out_;
  int* flushes_;
};

class SendAnalytickSystemTest : public GameSceneTest {
 protected:
  // The sink and the social SDK go in after the scene is built but before it is ticked, so the
  // first frame already meets them. The wait for the first spawn runs those frames. The tests
  // count events from an empty sent_, so nothing may be reported up to this point.
  void SetUp() override {
    StartGame(3);
    engine::AnalyticsSink::Install(std::make_unique<RecordingSink>(&sent_, &flushes_));
    auto social = std::make_unique<engine::LocalSocialSdk>();
    social_ = social.get();
    engine::SocialSdk::Install(std::move(social));  // started by the social starter on the first frame
    system_ = scene_->Find<SendAnalytickSystem>();
    analytics_ = scene_->Find<AnalyticsFeature>();
    ASSERT_TRUE(system_ && analytics_);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
    ASSERT_TRUE(social_->IsInitialized() && social_->activated());
  }
  // The scene goes down first, while both services are still installed for whatever it reports on
  // its way out. The sink is removed before the fixture's members, which it points into, are
  // destroyed.
  void TearDown() override {
    GameSceneTest::TearDown();
    engine::AnalyticsSink::Install(nullptr);
    engine::SocialSdk::Install(nullptr);
  }
  std::vector<Sent> sent_;
  int flushes_ = 0;
  engine::LocalSocialSdk* social_ = nullptr;
  SendAnalytickSystem* system_ = nullptr;
  AnalyticsFeature* analytics_ = nullptr;
};

TEST_F(SendAnalytickSystemTest, APackageGoesOutWholeAndInOrderOnceItHoldsMoreThanTwentyEvents) {
  analytics_->SendInPackages = true;
  // Mirrored events are measured as a difference, so that anything the social SDK logged during
  // the start does not count.
  const int mirroredBefore = social_->appEventsLogged();
  // Values 0 to 19 only fill the queue: the limit has to be passed, not reached.
  for (int i = 0; i < 20; ++i) system_->Send("e", {{"i", i}});
  EXPECT_TRUE(sent_.empty()) << "twenty events wait";
  EXPECT_EQ(system_->queuedEvents().size(), 20u);
  // This event makes the count 21, and it leaves in the same package as the twenty before it.
  system_->Send("e", {{"i", 20}});
  ASSERT_EQ(sent_.size(), 21u) << "the twenty-first sends the package";
  for (int i = 0; i < 21; ++i) EXPECT_EQ(std::get<int32_t>(*sent_[static_cast<size_t>(i)].params.Find("i")), i);
  EXPECT_TRUE(system_->queuedEvents().empty());
  EXPECT_EQ(social_->appEventsLogged() - mirroredBefore, 21) << "each one mirrored";
  // Each event: reported, buffer sent, mirrored, buffer sent again.
  EXPECT_EQ(sent_[1].flushesBefore - sent_[0].flushesBefore, 2);
  system_->SendAsPackage();
  EXPECT_EQ(sent_.size(), 21u) << "an empty queue sends nothing";

  // A level start sends what waited before it, then itself.
  system_->Send("rate_us", {{"show_reason", std::string("new_player")}, {"rate_result", 0}});
  // One event waits here, far below the limit, so only the level start can push it out. The total
  // goes from 21 to 23: index 21 is the event that waited, index 22 the level start itself.
  ui_->OnLevelStart.Raise();
  ASSERT_EQ(sent_.size(), 23u);
  EXPECT_EQ(sent_[21].name, "rate_us");
  EXPECT_EQ(sent_[22].name, "level_start");
  EXPECT_TRUE(save_->data.isNeedLeaveEvent);
}

TEST_F(SendAnalytickSystemTest, WithoutPackagesEachEventGoesAtOnceAndDirectEventsAreNotMirrored) {
  analytics_->SendInPackages = false;
  const int mirroredBefore = social_->appEventsLogged();
  system_->Send("rate_us", {{"show_reason", std::string("new_player")}, {"rate_result", 4}});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(social_->appEventsLogged() - mirroredBefore, 1);

  // These two go through the feature's channels and not through Send, which is the path that
  // mirrors.
  analytics_->OnGetFreeSkill.Raise();
  analytics_->OnReportEvent.Raise("video_ads_watch",
                                  {{"placement", std::string("revive")}, {"result", std::string("watched")}});
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[1].name, "free_skill_click");
  EXPECT_EQ(sent_[1].params, (engine::AnalyticsParams{{"click", true}}));
  EXPECT_EQ(sent_[2].name, "video_ads_watch");
  EXPECT_EQ(sent_[2].params.size(), 2u);
  // The second record's count was taken before its own flush, so the two flushes are one for each
  // direct event. A mirrored event would have added a second flush of its own.
  EXPECT_EQ(flushes_ - sent_[1].flushesBefore, 2) << "each sent at once";
  EXPECT_EQ(social_->appEventsLogged() - mirroredBefore, 1) << "direct events are not mirrored";
}

TEST_F(SendAnalytickSystemTest, LevelLoopCountsPassesThroughTheCollection) {
  analytics_->SendInPackages = false;
  const int n = static_cast<int>(level_->LevelCollection->Levels.size());
  // With a single level the cases 0 and n - 1 would coincide, as would n and 2n - 1, and the edges
  // would not be told apart.
  ASSERT_GT(n, 1);
  struct Case {
    int completed;
    int loop;
  };
  // The expected loop is completed / n + 1 in whole numbers. With n = 10, 9 wins still give loop
  // 1, 10 and 19 give 2, and 20 gives 3. The level number does not wrap: 10 wins give level 11.
  for (const Case c : {Case{0, 1}, Case{n - 1, 1}, Case{n, 2}, Case{2 * n - 1, 2}, Case{2 * n, 3}}) {
    save_->data.completeLevelsCount = c.completed;
    ui_->OnLevelStart.Raise();
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(std::get<int32_t>(*sent_.back().params.Find("level_loop")), c.loop) << c.completed << " levels won";
    EXPECT_EQ(std::get<int32_t>(*sent_.back().params.Find("level_number")), c.completed + 1);
  }
}

}  // namespace
