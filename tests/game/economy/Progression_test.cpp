// The complete screen's economy in the real scene, headless, with the local ad network scripted
// the way the scenarios' "ads" key does it: the level reward and the bonus shot paying 3, 4 or 5
// times over after a watched ad (nothing after one closed early), the unlock bar, and the skill
// offers: the first free, the next for an ad, a declined skill offered again later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"
#include "game/core/AdsFeature.h"
#include "game/core/AnalyticsFeature.h"
#include "game/economy/OpenBarLogic.h"
#include "game/economy/RewardArrowOffer.h"
#include "game/economy/ShootButtonRefs.h"
#include "game/economy/ShootGameLogic.h"
#include "game/economy/UpgradeArrowViewRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/services/AppEvents.h"

namespace {

using json = nlohmann::json;

class ProgressionTest : public GameSceneTest {
 protected:
  // A returning player with this record; every rewarded ad is shown as `show` says.
  void Start(json record, const std::string& show = "watch", json settings = nullptr) {
    scenario_.record = std::move(record);
    scenario_.ads =
        show == "nofill" ? json{{"rewarded", "nofill"}} : json{{"rewarded", {{"load", "fill"}, {"show", show}}}};
    scenario_.settings = std::move(settings);
    StartGame(7, &scenario_);
    if (auto* uis = scene_->FindSystem<engine::UISystem>()) uis->buildDrawList = false;
    game_ = scene_->Find<ShootGameLogic>();
    ads_ = scene_->Find<AdsFeature>();
    ASSERT_TRUE(game_ && ads_);
    complete_ = ui_->completeView.get();
    offer_ = ui_->upgradeArrowView.get();
    ASSERT_TRUE(complete_ && offer_ && ui_->openBar);
    shoot_ = complete_->ShootButton->gameObject()->GetComponent<ShootButtonRefs>();
    ASSERT_TRUE(shoot_);
    ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 1; }));
  }
  // Starts the level and wins it at once; the level reward is paid by the run screens.
  void Win() {
    DeclineRewardArrowOffer(*scene_);
    Click("lobbyView.StartButton");
    Ticks(30);
    level_->ChangeState(EnumLevelState::LevelComplete);
  }
  bool Shown(engine::Component* c) const { return c && c->gameObject()->activeInHierarchy(); }
  bool Shown(engine::SceneObject* o) const { return o && o->activeInHierarchy(); }
  bool OfferShown() const { return offer_->UIView && offer_->UIView->IsShown(); }

  app::Scenario scenario_;
  ShootGameLogic* game_ = nullptr;
  AdsFeature* ads_ = nullptr;
  CompleteViewRefs* complete_ = nullptr;
  UpgradeArrowViewRefs* offer_ = nullptr;
  ShootButtonRefs* shoot_ = nullptr;
};

TEST_F(ProgressionTest, TheFirstWinPaysTheLevelAndOffersNoBonusShot) {
  Start(nullptr);
  const int reward = level_->MoneyPerLevel;
  ASSERT_GT(reward, 0);
  int flown = 0;
  ui_->OnMoneyAdd.Subscribe([&](int m) { flown += m; });
  Win();
  EXPECT_EQ(save_->data.earnerdMoneyCount, reward);
  EXPECT_FALSE(Shown(complete_->ShootRewardObject.get()));
  EXPECT_TRUE(Shown(complete_->nextLevelBTN.get()));
  EXPECT_FALSE(Shown(complete_->NoThanksButton.get()));
  // The counter shows the old balance until the unlock bar has moved and the coins have landed.
  EXPECT_EQ(ui_->moneyView->moneyTXT->text, "0");
  ASSERT_TRUE(TickUntil([&] { return flown == reward; }, 2.0f)) << "the bar's animation sends the coins";
  ASSERT_TRUE(TickUntil([&] { return ui_->moneyView->moneyTXT->text == std::to_string(reward); }, 2.0f));
}

// Stopped in each band, the shot pays its multiple of the level reward after a watched ad.
TEST_F(ProgressionTest, TheBonusShotPaysItsBandAfterAWatchedAd) {
  struct Band {
    int multiplier;
    float lowSqr, highSqr;  // where the aim is stopped, well inside the band
  };
  for (const Band& band : {Band{3, 7000.0f, 1e9f}, Band{4, 1600.0f, 4000.0f}, Band{5, 0.0f, 400.0f}}) {
    SCOPED_TRACE("x" + std::to_string(band.multiplier));
    Start(json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", 40}});  // no skill offer after this win
    const int reward = level_->MoneyPerLevel;
    Win();
    EXPECT_EQ(save_->data.earnerdMoneyCount, 40 + reward) << "the level reward comes first";
    ASSERT_TRUE(Shown(complete_->ShootRewardObject.get()));
    EXPECT_FALSE(Shown(complete_->nextLevelBTN.get()));
    EXPECT_TRUE(Shown(complete_->NoThanksButton.get()));
    Ticks(40);  // the screen has finished showing
    ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
    ASSERT_TRUE(TickUntil(
        [&] { return game_->AimSqrMagnitude >= band.lowSqr && game_->AimSqrMagnitude <= band.highSqr; }, 8.0f));
    const std::string label = shoot_->TextButton->text;
    EXPECT_EQ(label, "+" + std::to_string(reward * band.multiplier)) << "the label names the band's pay";
    Click("completeView.ShootButton");
    EXPECT_FALSE(game_->isAiming);
    EXPECT_EQ(level_->ShootReward, reward * band.multiplier);
    EXPECT_FALSE(shoot_->Button->interactable);
    EXPECT_FALSE(complete_->NoThanksButton->interactable);
    EXPECT_EQ(save_->data.earnerdMoneyCount, 40 + reward) << "nothing is paid before the ad";
    // The arrow lands (0.7 s), the label drops its sign, the ad follows and is watched.
    ASSERT_TRUE(TickUntil([&] { return Shown(complete_->nextLevelBTN.get()); }, 25.0f));
    EXPECT_EQ(save_->data.earnerdMoneyCount, 40 + reward * (1 + band.multiplier));
    EXPECT_EQ(shoot_->TextButton->text, std::to_string(reward * band.multiplier));
    EXPECT_TRUE(Shown(shoot_)) << "the paid amount stays on screen";
    EXPECT_FALSE(Shown(complete_->NoThanksButton.get()));
    // Both rewards' coins have flown in: the counter shows the balance (rewards are tens).
    ASSERT_TRUE(TickUntil(
        [&] { return ui_->moneyView->moneyTXT->text == std::to_string(save_->data.earnerdMoneyCount); }, 3.0f));
    Click("completeView.nextLevelBTN");
    EXPECT_EQ(level_->state, EnumLevelState::Lobby);
    TearDown();
    spawns_ = 0;
  }
}

TEST_F(ProgressionTest, ABonusShotWhoseAdIsClosedEarlyPaysNothing) {
  Start(json{{"completeLevelsCount", 3}}, "close");
  const int reward = level_->MoneyPerLevel;
  Win();
  ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady && !OfferShown(); }, 5.0f));
  Click("completeView.ShootButton");
  ASSERT_TRUE(TickUntil([&] { return Shown(complete_->nextLevelBTN.get()); }, 25.0f));
  EXPECT_EQ(save_->data.earnerdMoneyCount, reward);
  EXPECT_FALSE(Shown(shoot_)) << "the shoot button goes";
  EXPECT_FALSE(Shown(complete_->NoThanksButton.get()));
}

TEST_F(ProgressionTest, WithNoAdReadyTheShotAsksAndTheAimKeepsMoving) {
  Start(json{{"completeLevelsCount", 3}}, "nofill");
  int asked = 0;
  AppEvents::ShowRewardedAds.Subscribe([&](std::string p, int lvl) { asked += p == "x3_x5" && lvl == 5; });
  Win();
  Ticks(150);
  ASSERT_FALSE(ads_->isRewardReady);
  Click("completeView.ShootButton");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(game_->isAiming);
  EXPECT_TRUE(shoot_->Button->interactable);
  const float before = game_->AimSqrMagnitude;
  Ticks(20);
  EXPECT_NE(game_->AimSqrMagnitude, before) << "the aim keeps moving";
  AppEvents::ShowRewardedAds.Clear();
}

// The bands' edges: exactly 75 from the centre pays x4, exactly 30 pays x5; label and pay agree.
TEST_F(ProgressionTest, TheBandEdgesPayTheInnerBand) {
  Start(json{{"completeLevelsCount", 3}});
  const int reward = level_->MoneyPerLevel;
  Win();
  ASSERT_TRUE(game_->isAiming);
  struct Edge {
    glm::vec3 aim;
    int multiplier;
  };
  for (const Edge& e : {Edge{{75.1f, 0, 0}, 3}, Edge{{75, 0, 0}, 4}, Edge{{0, -75, 0}, 4}, Edge{{45, 60, 0}, 4},
                        Edge{{30.1f, 0, 0}, 4}, Edge{{30, 0, 0}, 5}, Edge{{18, 24, 0}, 5}, Edge{{0, 0, 0}, 5}}) {
    complete_->Aim->SetLocalPosition(e.aim);
    game_->SetRewardText();
    game_->SetReward();
    EXPECT_EQ(level_->ShootReward, reward * e.multiplier) << e.aim.x << "," << e.aim.y;
    EXPECT_EQ(shoot_->TextButton->text, "+" + std::to_string(reward * e.multiplier));
  }
}

// The bar: 0 toward the arrow opening next, one step per win, then the nature arrow.
TEST_F(ProgressionTest, TheUnlockBarStepsTowardTheNextArrowThenTheNatureArrow) {
  struct Case {
    int count;
    std::string name;
    std::string atSpawn, afterWin;
  };
  // ArrowsOpenLevels is 3, 6, 9, 12, 15.
  for (const Case& c :
       {Case{0, "Ice Arrow", "0", "33"}, Case{2, "Ice Arrow", "67", "100"}, Case{3, "Electro Arrow", "0", "33"},
        Case{15, "Nature Arrow", "0", "10"}, Case{23, "Nature Arrow", "80", "90"}, Case{24, "Nature Arrow", "90", "99"},
        Case{31, "Nature Arrow", "99", "99"}}) {
    SCOPED_TRACE(c.count);
    Start(json{{"completeLevelsCount", c.count}, {"ActiveArrowSkills", json::array({1, 2, 3, 4, 5, 6, 7})}});
    OpenBarRefs* bar = ui_->openBar.get();
    EXPECT_EQ(bar->currentItem->text, c.name);
    EXPECT_EQ(bar->currentOpenPercent->text, c.atSpawn);
    EXPECT_NEAR(bar->progressLine->fillAmount() * 100.0f, std::stof(c.atSpawn), 0.5f);
    bool coins = false;
    ui_->OnMoneyAdd.Subscribe([&](int) { coins = true; });
    Win();
    ASSERT_TRUE(TickUntil([&] { return coins; }, 2.0f));
    Ticks(30);
    EXPECT_EQ(bar->currentOpenPercent->text, c.afterWin);
    TearDown();
    spawns_ = 0;
  }
}

TEST_F(ProgressionTest, TheFirstSkillOfferIsFreeAndTheNextCostsAnAd) {
  Start(json{{"completeLevelsCount", 1}});
  std::vector<EnumArrowType> activated;
  ui_->OnActivateSkill.Subscribe([&](EnumArrowType t) { activated.push_back(t); });
  int freeSkills = 0;
  scene_->Find<AnalyticsFeature>()->OnGetFreeSkill.Subscribe([&] { ++freeSkills; });
  Win();  // the second win: an offer level
  ASSERT_TRUE(TickUntil([&] { return OfferShown(); }, 2.0f));
  EXPECT_EQ(offer_->Title->text, "New upgrade available!");
  EXPECT_EQ(offer_->Question->text, "Upgrade it with <color=#FF6EFF>permanent ability</color>!");
  EXPECT_EQ(offer_->SkillDescription->text, "Shoot into the sky to call down a rain of arrows");
  EXPECT_TRUE(Shown(offer_->MoneyYes.get()));
  EXPECT_FALSE(Shown(offer_->BtnYes.get()));
  EXPECT_FALSE(Shown(offer_->BtnNo.get()));
  EXPECT_FALSE(Shown(offer_->YesArea.get()));
  EXPECT_EQ(save_->data.SkippedArrowSkills, std::vector<EnumArrowSkills>{EnumArrowSkills::Default_1});
  Ticks(30);  // the view has finished showing
  Click("upgradeArrowView.MoneyYes");
  EXPECT_FALSE(OfferShown());
  EXPECT_EQ(save_->data.ActiveArrowSkills, std::vector<EnumArrowSkills>{EnumArrowSkills::Default_1});
  EXPECT_TRUE(save_->data.SkippedArrowSkills.empty());
  EXPECT_EQ(activated, std::vector<EnumArrowType>{EnumArrowType::Default});
  EXPECT_EQ(freeSkills, 1);
  TearDown();
  spawns_ = 0;

  // Three wins later: the next skill in order, for an ad.
  Start(json{{"completeLevelsCount", 4}, {"ActiveArrowSkills", json::array({1})}});
  std::vector<std::string> asked;
  AppEvents::ShowRewardedAds.Subscribe([&](std::string p, int) { asked.push_back(p); });
  Win();
  ASSERT_TRUE(TickUntil([&] { return OfferShown(); }, 2.0f));
  EXPECT_EQ(offer_->Question->text, "Unlock it <color=#FF6EFF>permanently</color>?");
  EXPECT_EQ(offer_->SkillDescription->text, "Fire arrows that hit the ground call down a meteor");
  EXPECT_FALSE(Shown(offer_->MoneyYes.get()));
  EXPECT_TRUE(Shown(offer_->BtnYes.get()));
  EXPECT_TRUE(Shown(offer_->BtnNo.get()));
  ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
  Click("upgradeArrowView.BtnYes");
  EXPECT_EQ(asked, std::vector<std::string>{"fire_meteor_upgrade"});
  ASSERT_TRUE(TickUntil([&] { return !OfferShown(); }, 20.0f)) << "the watched ad grants it and closes the offer";
  EXPECT_EQ(save_->data.ActiveArrowSkills,
            (std::vector<EnumArrowSkills>{EnumArrowSkills::Default_1, EnumArrowSkills::Fire_1}));
  EXPECT_TRUE(save_->data.SkippedArrowSkills.empty());
  AppEvents::ShowRewardedAds.Clear();
}

TEST_F(ProgressionTest, ADeclinedSkillIsOfferedAgainLater) {
  // Fire was declined at 5; at 8 the sequence reaches ice, which waits for its arrow: fire again.
  Start(json{{"completeLevelsCount", 4}, {"ActiveArrowSkills", json::array({1})}});
  Win();
  ASSERT_TRUE(TickUntil([&] { return OfferShown(); }, 2.0f));
  Ticks(30);
  Click("upgradeArrowView.BtnNo");
  EXPECT_FALSE(OfferShown());
  EXPECT_EQ(save_->data.SkippedArrowSkills, std::vector<EnumArrowSkills>{EnumArrowSkills::Fire_1});
  EXPECT_EQ(save_->data.ActiveArrowSkills, std::vector<EnumArrowSkills>{EnumArrowSkills::Default_1});
  const StoredData saved = save_->data;
  TearDown();
  spawns_ = 0;

  Start(json{
      {"completeLevelsCount", 7}, {"ActiveArrowSkills", json::array({1})}, {"SkippedArrowSkills", json::array({2})}});
  Win();
  ASSERT_TRUE(TickUntil([&] { return OfferShown(); }, 2.0f));
  EXPECT_EQ(offer_->SkillDescription->text, "Fire arrows that hit the ground call down a meteor");
  EXPECT_EQ(save_->data.SkippedArrowSkills, std::vector<EnumArrowSkills>{EnumArrowSkills::Fire_1});
  (void)saved;
}

TEST_F(ProgressionTest, ASkillListShorterThanTheOfferLevelsIsNamedAndTheGamePlaysOn) {
  engine::LogCapture log;
  json one = json::array({{{"Type", 1},
                           {"isOpenWithArrow", false},
                           {"SkillAnaliticsName", "default_arrow_rain_upgrade"},
                           {"Description", "Rain"}}});
  Start(json{{"completeLevelsCount", 4}, {"ActiveArrowSkills", json::array({1})}}, "watch",
        json{{"ArrowSettings", {{"SkillsData", one}}}});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ArrowSettings.SkillsData"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SkillUpgradeShowLevels"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << "its one skill is well named";
  Win();  // an offer level with every listed skill owned: no offer, the screen goes on
  Ticks(90);
  EXPECT_FALSE(OfferShown());
  ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
  Click("completeView.NoThanksButton");
  EXPECT_EQ(level_->state, EnumLevelState::Lobby);
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 2; }, 5.0f));
}

}  // namespace
