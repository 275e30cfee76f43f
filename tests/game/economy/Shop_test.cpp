// The bow shop in the real scene, headless, with the local ad network scripted the way the
// scenarios' "ads" key does it: the shop button from the first win on, the shop's money, a bow
// bought with money (the balance down by its price, owned, selected and in the player's hands),
// a rewarded bow earned after its count of watched ads, an owned bow selected on the first tap,
// the affordable marks and the buy button at and below the price, and bad bow data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"
#include "game/core/AdsFeature.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/ShopFeature.h"
#include "game/economy/ShopInitLogic.h"
#include "game/economy/ShopOpenLogic.h"
#include "game/economy/ShopViewRefs.h"
#include "game/level/GameSceneTest.h"

namespace {

using json = nlohmann::json;

// The bows as the weapon templates make them: item button i shows bow i.
enum Item { kDefault = 0, kElven = 1, kGhost = 2, kOak = 3, kRoyalGuard = 4, kComposite = 5 };
// These repeat the costs the bow templates carry, and the tests also spell them out as label text
// ("500", "2/3"), so a new price has to be changed in both places.
constexpr int kElvenCost = 500;  // money
constexpr int kGhostCost = 3;    // watched ads

// Each test seeds a saved record with Start, enters the shop with Open and picks a bow with Tap.
// It then compares three things that must agree: the save data, the bow in hand and what the view
// shows.
class ShopTest : public GameSceneTest {
 protected:
  // Boots the scene from a given save. A null record means no saved progress, and null settings
  // leave the game's own in place. The scenario is a member because StartGame takes a pointer to
  // it.
  void Start(json record, json settings = nullptr) {
    scenario_.record = std::move(record);
    scenario_.ads = json{{"rewarded", {{"load", "fill"}, {"show", "watch"}}}};
    scenario_.settings = std::move(settings);
    StartGame(7, &scenario_);
    if (auto* uis = scene_->FindSystem<engine::UISystem>()) uis->buildDrawList = false;
    shop_ = scene_->Find<ShopFeature>();
    logic_ = scene_->Find<ShopInitLogic>();
    bow_ = scene_->Find<BowFeature>();
    ads_ = scene_->Find<AdsFeature>();
    view_ = ui_->shopView.get();
    ASSERT_TRUE(shop_ && logic_ && bow_ && ads_ && view_);
    // Keeps the skin_unlock reports alone, so a test can check both what was reported and that
    // nothing was.
    if (auto* analytics = scene_->Find<AnalyticsFeature>())
      analytics->OnReportEvent.Subscribe([this](const std::string& name, const engine::AnalyticsParams& p) {
        if (name == "skin_unlock") unlocks_.push_back(p.ToJson());
      });
    // Counting begins after the scene is built, and the tests rely on the count still being 0 once
    // the starting bow is in hand.
    bow_->OnSwitchBow.Subscribe([this] { ++switches_; });
    // The first level must have spawned before a test touches the UI. Later waits build on this
    // count, such as the one for spawns_ == 2 after a won level.
    ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 1; }));
  }
  // Goes through the lobby button, so the record needs at least one completed level: before the
  // first win that button is hidden and can't be clicked.
  void Open() {
    Ticks(30);
    Click("lobbyView.ShopButton");
    ASSERT_TRUE(view_->UIView->IsShown());
  }
  ShopButtonRefs* Item(int i) const { return view_->ItemButtons[static_cast<size_t>(i)].get(); }
  void Tap(int i) { Click("shopView.ItemButtons[" + std::to_string(i) + "]"); }
  // Null counts as not shown, here and in the overload below, so a check for "hidden" also holds
  // when the reference is empty.
  static bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static bool Shown(engine::SceneObject* o) { return o && o->activeInHierarchy(); }
  bool AnyBuyButton() const {
    return Shown(view_->MoneyBuyButton.get()) || Shown(view_->RewardBuyButton.get()) ||
           Shown(view_->RewardWatchButton.get());
  }
  // With no bow in hand this gives -1, which matches none of the bows 0 to 5, so a comparison
  // fails with a readable value instead of reading through null.
  EnumBowType InHands() const {
    BowRefs* b = bow_->CurrentBow.get();
    return b ? b->Type : static_cast<EnumBowType>(-1);
  }
  // A reference into the live save data, so each call sees the list as it is at that moment.
  const std::vector<EnumBowType>& Owned() const { return save_->data.buyedBows; }
  int Money() const { return save_->data.earnerdMoneyCount; }

  app::Scenario scenario_;
  ShopFeature* shop_ = nullptr;
  ShopInitLogic* logic_ = nullptr;
  BowFeature* bow_ = nullptr;
  AdsFeature* ads_ = nullptr;
  ShopViewRefs* view_ = nullptr;
  // The ordered kind of json keeps keys in the order they were added. The tests compare whole
  // dumped strings, so key order is part of what they check.
  std::vector<nlohmann::ordered_json> unlocks_;
  int switches_ = 0;
};

TEST_F(ShopTest, ANewPlayerOwnsTheDefaultBowAndSeesTheShopFromTheFirstWin) {
  Start(nullptr);
  EXPECT_EQ(Owned(), std::vector<EnumBowType>{EnumBowType::Default});
  ASSERT_TRUE(shop_->ItemObject);
  EXPECT_EQ(shop_->ItemObject->Type, EnumBowType::Default) << "the bow in hand is on the stand";
  EXPECT_EQ(view_->BowName->text, "Hunter's Bow");
  EXPECT_EQ(InHands(), EnumBowType::Default);
  EXPECT_FALSE(Shown(ui_->lobbyView->ShopButton.get())) << "hidden until the first win";
  std::string error;
  // Calls the registry directly because a refused click is the expected result here, and its
  // return value is the thing under test.
  EXPECT_FALSE(engine::UiPathRegistry::Click("lobbyView.ShopButton", error));
  // Win the first level and come back to the lobby: the button is there.
  Click("lobbyView.StartButton");
  Ticks(30);
  // The win is forced by setting the state, so no fight has to be played out.
  level_->ChangeState(EnumLevelState::LevelComplete);
  Ticks(90);
  Click("completeView.nextLevelBTN");
  ASSERT_TRUE(Ticks(600, [&] { return spawns_ == 2; }));
  EXPECT_TRUE(Shown(ui_->lobbyView->ShopButton.get()));
  EXPECT_EQ(Owned(), std::vector<EnumBowType>{EnumBowType::Default}) << "added once";
}

TEST_F(ShopTest, TheShopOpensOnlyFromTheLobby) {
  Start(json{{"completeLevelsCount", 2}});
  Open();
  EXPECT_TRUE(Shown(shop_->ShopItemsCamera.get())) << "the preview camera runs while the shop is open";
  Click("shopView.ShopCloseButton");
  EXPECT_FALSE(view_->UIView->IsShown());
  EXPECT_FALSE(Shown(shop_->ShopItemsCamera.get()));
  Click("lobbyView.StartButton");
  ASSERT_EQ(level_->state, EnumLevelState::Running);
  // Calls ShopOpen past the button, so what is tested is its own refusal during a running level
  // and not just the button being out of reach.
  if (auto* open = scene_->Find<ShopOpenLogic>()) open->ShopOpen();
  EXPECT_FALSE(view_->UIView->IsShown()) << "not while a level runs";
}

TEST_F(ShopTest, ABowBoughtWithMoneyIsPaidOwnedSelectedAndInThePlayersHands) {
  // 700 lies between the Elven price of 500 and the Oak price of 1000, so one save shows both an
  // affordable and an unaffordable bow. The purchase then leaves 200, too little for either.
  Start(json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", 700}});
  Open();
  EXPECT_EQ(view_->MoneyText->text, "700");
  EXPECT_TRUE(Shown(Item(kElven)->AvaliableToBuyIcon.get())) << "700 covers 500";
  EXPECT_EQ(Item(kElven)->BowCostText->text, "500");
  EXPECT_FALSE(Shown(Item(kOak)->AvaliableToBuyIcon.get())) << "700 does not cover 1000";
  EXPECT_TRUE(Shown(ui_->lobbyView->ShopHasAwaliableItemIcon.get()));
  Tap(kElven);
  EXPECT_EQ(shop_->ItemObject->Type, EnumBowType::Elven);
  EXPECT_EQ(view_->BowName->text, "Elven Bow");
  // The tap changes the bow on the stand only. Save data and hands stay as they were until the bow
  // is owned.
  EXPECT_EQ(save_->data.selectedBow, EnumBowType::Default) << "a bow not owned is only looked at";
  EXPECT_EQ(switches_, 0);
  ASSERT_TRUE(Shown(view_->MoneyBuyButton.get()));
  EXPECT_FALSE(Shown(view_->RewardBuyButton.get()));
  EXPECT_EQ(view_->MoneyBuyButton->ItemCost->text, "500");
  Click("shopView.MoneyBuyButton");
  EXPECT_EQ(Money(), 700 - kElvenCost);
  EXPECT_EQ(Owned(), (std::vector<EnumBowType>{EnumBowType::Default, EnumBowType::Elven}));
  EXPECT_EQ(save_->data.selectedBow, EnumBowType::Elven);
  EXPECT_EQ(InHands(), EnumBowType::Elven) << "the bow in hand is re-created";
  EXPECT_EQ(switches_, 1);
  EXPECT_FALSE(view_->UIView->IsShown()) << "the shop closes after a purchase";
  EXPECT_EQ(ui_->moneyView->moneyTXT->text, "200") << "the counter shows the new balance";
  EXPECT_FALSE(Shown(Item(kElven)->BowCostText.get()));
  EXPECT_FALSE(Shown(ui_->lobbyView->ShopHasAwaliableItemIcon.get())) << "200 buys nothing more";
  // Must be an ASSERT: the next check reads element 0, which doesn't exist if nothing was
  // reported.
  ASSERT_EQ(unlocks_.size(), 1u);
  EXPECT_EQ(unlocks_[0].dump(),
            R"({"skin_type":"bow","skin_name":"bow_elven","skin_rarity":"common","unlock_type":"specific_currency"})");
  // The new bow shoots.
  Click("lobbyView.StartButton");
  ASSERT_TRUE(TickUntil([&] { return bow_->isLoaded; }, 3.0f));
  EXPECT_EQ(InHands(), EnumBowType::Elven);
}

// At the price the buy button is live; one short, dimmed and dead; the marks follow.
TEST_F(ShopTest, TheBuyButtonAndTheMarksFollowThePrice) {
  struct Case {
    int money;
    bool live;
  };
  // Exactly 500 buys and leaves 0; 499 is one short and stays 499; 0 covers the empty purse. The
  // first case would fail if the price check were "more than" instead of "at least".
  for (const Case& c : {Case{kElvenCost, true}, Case{kElvenCost - 1, false}, Case{0, false}}) {
    SCOPED_TRACE(c.money);
    Start(json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", c.money}});
    Open();
    Tap(kElven);
    MoneyBuyButtonRefs* buy = view_->MoneyBuyButton.get();
    ASSERT_TRUE(Shown(buy));
    EXPECT_EQ(buy->Button->interactable, c.live);
    EXPECT_FLOAT_EQ(buy->CanvasGroup->alpha, c.live ? 1.0f : 0.4f);
    EXPECT_EQ(Shown(Item(kElven)->AvaliableToBuyIcon.get()), c.live);
    // The lock and the affordable mark are opposites for a bow not yet owned: one of the two
    // shows, not both.
    EXPECT_EQ(Shown(Item(kElven)->LockIcon.get()), !c.live);
    EXPECT_EQ(Shown(ui_->lobbyView->ShopHasAwaliableItemIcon.get()), c.live);
    std::string error;
    // The result is kept and checked after a tick, because two of the three cases expect the click
    // to be refused.
    const bool clicked = engine::UiPathRegistry::Click("shopView.MoneyBuyButton", error);
    Ticks(1);
    EXPECT_EQ(clicked, c.live);
    EXPECT_EQ(Money(), c.live ? 0 : c.money);
    EXPECT_EQ(Owned().size(), c.live ? 2u : 1u);
    // All three cases run in one fixture object, so the scene and the counters are reset by hand.
    // A spawn count left at 1 would satisfy the wait in Start before the new level has spawned.
    TearDown();
    spawns_ = 0;
    unlocks_.clear();
    switches_ = 0;
  }
}

TEST_F(ShopTest, ARewardedBowIsEarnedWithItsCountOfWatchedAds) {
  // Plenty of money but one ad short of three: the bow must stay locked however rich the player
  // is, and a single watched ad must unlock it.
  Start(json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", 5000}, {"WatchedRewardAdCount", 2}});
  Open();
  EXPECT_EQ(Item(kGhost)->BowCostText->text, "3");
  EXPECT_FALSE(Shown(Item(kGhost)->AvaliableToBuyIcon.get())) << "money does not count for a rewarded bow";
  Tap(kGhost);
  ASSERT_TRUE(Shown(view_->RewardWatchButton.get()));
  EXPECT_FALSE(Shown(view_->MoneyBuyButton.get()));
  EXPECT_FALSE(Shown(view_->RewardBuyButton.get()));
  EXPECT_EQ(view_->RewardWatchButton->ItemCost->text, "2/3");
  // The rewarded ad has to load first, so the watch button is clicked only once one is ready.
  ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
  Click("shopView.RewardWatchButton");
  ASSERT_TRUE(TickUntil([&] { return save_->data.WatchedRewardAdCount == kGhostCost; }, 30.0f));
  EXPECT_TRUE(view_->UIView->IsShown()) << "the shop stays open";
  EXPECT_FALSE(Shown(view_->RewardWatchButton.get()));
  ASSERT_TRUE(Shown(view_->RewardBuyButton.get())) << "enough ads: the take button";
  EXPECT_TRUE(Shown(Item(kGhost)->AvaliableToBuyIcon.get()));
  Ticks(60);  // the ad card has gone
  Click("shopView.RewardBuyButton");
  // Taking the bow uses up the watched ads, so the count goes from 3 back to 0.
  EXPECT_EQ(save_->data.WatchedRewardAdCount, 0);
  EXPECT_EQ(Money(), 5000) << "a rewarded bow costs no money";
  EXPECT_EQ(Owned(), (std::vector<EnumBowType>{EnumBowType::Default, EnumBowType::Ghost}));
  EXPECT_EQ(save_->data.selectedBow, EnumBowType::Ghost);
  EXPECT_EQ(InHands(), EnumBowType::Ghost);
  ASSERT_EQ(unlocks_.size(), 1u);
  EXPECT_EQ(unlocks_[0].dump(),
            R"({"skin_type":"bow","skin_name":"bow_ghost","skin_rarity":"rewarded","unlock_type":"specific_ads"})");
}

TEST_F(ShopTest, TappingAnOwnedBowSelectsItAtOnce) {
  // The saved list holds bow numbers, 0 for Default and 3 for Oak. No selected bow is given, so
  // Default starts as the selected one.
  Start(json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", 5000}, {"buyedBows", {0, 3}}});
  Open();
  EXPECT_EQ(Item(kOak)->StateText->text, "OWNED");
  EXPECT_EQ(Item(kDefault)->StateText->text, "SELECTED");
  Tap(kOak);
  EXPECT_EQ(save_->data.selectedBow, EnumBowType::Oak);
  EXPECT_EQ(InHands(), EnumBowType::Oak);
  // One tap means one switch; a second would mean the bow in hand was re-created twice.
  EXPECT_EQ(switches_, 1);
  EXPECT_FALSE(AnyBuyButton()) << "an owned bow shows no buy button";
  EXPECT_TRUE(view_->UIView->IsShown()) << "selecting is no purchase: the shop stays open";
  EXPECT_EQ(Item(kOak)->StateText->text, "SELECTED");
  EXPECT_EQ(Item(kDefault)->StateText->text, "OWNED");
  EXPECT_EQ(Money(), 5000);
  EXPECT_TRUE(unlocks_.empty());
  // A bow not owned is only looked at; the owned one stays in hand.
  Tap(kComposite);
  EXPECT_EQ(InHands(), EnumBowType::Oak);
  EXPECT_TRUE(Shown(shop_->ItemObject->PreviewArrow.get())) << "the composite bow is shown with its arrow";
  EXPECT_FALSE(Shown(shop_->ItemObject->ArmsObject.get()));
}

TEST_F(ShopTest, TheExtraMoneyAdPaysAndRefreshesTheMarks) {
  Start(json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", 300}});
  const int perAd = level_->Settings->MoneyPerReward;
  // The test makes sense only if one ad lifts 300 to the Elven price, so the configured reward
  // must be at least 200. Should the setting drop below that, it stops here with a clear cause.
  ASSERT_GE(300 + perAd, kElvenCost);
  Open();
  EXPECT_FALSE(Shown(Item(kElven)->AvaliableToBuyIcon.get()));
  ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
  Click("shopView.ExtraMoneyButton");
  ASSERT_TRUE(TickUntil([&] { return Money() == 300 + perAd; }, 30.0f));
  EXPECT_EQ(view_->MoneyText->text, std::to_string(300 + perAd));
  EXPECT_TRUE(Shown(Item(kElven)->AvaliableToBuyIcon.get())) << "the gain refreshes the marks at once";
  EXPECT_TRUE(Shown(ui_->lobbyView->ShopHasAwaliableItemIcon.get()));
}

// Bad data: a saved bow the list lacks, and a bow with a negative price.
TEST_F(ShopTest, ASavedBowTheListLacksFallsBackToAnOwnedBow) {
  // Capturing starts before the game does, because the error is logged while the scene starts up.
  engine::LogCapture log;
  // The save owns and selects bow 5, Composite, but the list is cut to the first four bows, so the
  // selection points at nothing the shop can place.
  Start(json{{"completeLevelsCount", 3}, {"selectedBow", 5}, {"buyedBows", {0, 3, 5}}},
        json{{"BowSettings", {{"BowList", {"Bow_Default", "Bow_Elven", "Bow_Ghost", "Bow_Oak"}}}}});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "SHOP: BowSettings.BowList holds no bow for the saved selectedBow (Composite)"));
  EXPECT_EQ(save_->data.selectedBow, EnumBowType::Default);
  EXPECT_EQ(InHands(), EnumBowType::Default) << "a bow is placed";
  EXPECT_FALSE(Shown(Item(kComposite))) << "no button for a bow the list lacks";
  Open();
  Tap(kOak);
  EXPECT_EQ(InHands(), EnumBowType::Oak);
  Click("shopView.ShopCloseButton");
  Click("lobbyView.StartButton");
  ASSERT_TRUE(TickUntil([&] { return bow_->isLoaded; }, 3.0f)) << "the game plays on";
}

TEST_F(ShopTest, ABowWithANegativePriceIsShownButNotSold) {
  engine::LogCapture log;
  // Start isn't used here because it runs on until the first spawn, and the price has to be
  // changed between building the scene and its first ticks. The members that Open, Tap and InHands
  // need are therefore set by hand.
  scenario_.record = json{{"completeLevelsCount", 3}, {"earnerdMoneyCount", 100}};
  scenario_.ads = json{{"rewarded", "nofill"}};
  StartGame(7, &scenario_);
  BowRefs* elven = engine::Assets::GetTemplate("Bow_Elven")->GetComponent<BowRefs>();
  // The price is changed on the template itself, which other tests read too, so the old value is
  // kept and put back at the end.
  const int cost = elven->Cost;
  elven->Cost = -200;
  shop_ = scene_->Find<ShopFeature>();
  view_ = ui_->shopView.get();
  bow_ = scene_->Find<BowFeature>();
  ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 1; }));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SHOP: bow template 'Bow_Elven'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has a negative Cost (-200)"));
  Open();
  EXPECT_EQ(Item(kElven)->BowCostText->text, "-");
  // A plain "money covers price" test would pass, as 100 is more than -200, so the mark has to
  // rule out negative prices separately.
  EXPECT_FALSE(Shown(Item(kElven)->AvaliableToBuyIcon.get()));
  EXPECT_FALSE(Shown(ui_->lobbyView->ShopHasAwaliableItemIcon.get()));
  Tap(kElven);
  EXPECT_FALSE(AnyBuyButton()) << "not for sale";
  // A sale at -200 would have raised the balance to 300.
  EXPECT_EQ(Money(), 100);
  Click("shopView.ShopCloseButton");
  Click("lobbyView.StartButton");
  EXPECT_TRUE(TickUntil([&] { return bow_->isLoaded; }, 3.0f)) << "the game plays on";
  elven->Cost = cost;
}

}  // namespace
