// The money counter in the real scene: the stored balance at a level spawn and after a purchase,
// and a reward's coins, each adding a tenth of it when it lands in the counter.
#include <gtest/gtest.h>

#include "game/economy/MoneyViewRefs.h"
#include "game/level/GameSceneTest.h"

namespace {

class MoneyUpdateTest : public GameSceneTest {};

TEST_F(MoneyUpdateTest, CounterShowsTheStoredBalanceAndARewardsCoinsAddTenShares) {
  StartGame(5);
  ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 1; }));
  MoneyViewRefs* view = ui_->moneyView.get();
  ASSERT_TRUE(view && view->moneyTXT && view->balanceIMG);
  ASSERT_EQ(view->addedMoney.size(), 10u);
  EXPECT_EQ(view->moneyTXT->text, "0");

  save_->data.earnerdMoneyCount = 250;  // a purchase or a reward changed it elsewhere
  ui_->OnUpdateMoney.Raise();
  EXPECT_EQ(view->moneyTXT->text, "250");

  // The record grows first, then the coins fly: 95 shows as ten coins of 9.
  save_->data.earnerdMoneyCount += 95;
  ui_->OnMoneyAdd.Raise(95);
  Ticks(12);  // 0.2 s: the coins have grown, none has landed
  EXPECT_EQ(view->moneyTXT->text, "250");
  EXPECT_NEAR(view->addedMoney[9]->transform().localScale().x, 1.0f, 1e-4f);
  Ticks(60);  // the last coin leaves at 0.69 s and lands 0.3 s later
  EXPECT_EQ(view->moneyTXT->text, "340");
  for (auto& coin : view->addedMoney) {
    EXPECT_EQ(coin->transform().localScale(), glm::vec3(0.0f));
    EXPECT_EQ(coin->transform().localPosition(), glm::vec3(0.0f));
  }

  // The next level spawn shows the stored balance again.
  Click("lobbyView.StartButton");
  Click("playView.RestartButton");
  ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 2; }));
  EXPECT_EQ(view->moneyTXT->text, "345");
}

}  // namespace
