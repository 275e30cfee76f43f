// The legendary-arrow offer in the real scene, headless, with the local ad network scripted the
// way the scenarios' "ads" key does it: where it opens, what the rolling strip shows under the aim
// and what the shot picks at the band edges, the arrow granted after a watched ad for the coming
// level only, the strip rolling again after an ad closed early, no shot without a ready ad, and the
// won arrow's screen closing by itself.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Tween.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UISystem.h"
#include "game/core/AdsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/economy/RewardArrowLogic.h"
#include "game/economy/RewardArrowViewRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/services/AppEvents.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

namespace {

using json = nlohmann::json;

const char* Placement(EnumArrowType t) {
  return t == EnumArrowType::Holy ? "holy_arrow" : t == EnumArrowType::Demonic ? "demonic_arrow" : "dragon_arrow";
}

class RewardArrowTest : public GameSceneTest {
 protected:
  // A returning player with this many levels won (and every skill, so no skill offer comes up);
  // every rewarded ad is shown as `show` says.
  void Start(int completed, const std::string& show = "watch") {
    scenario_.record =
        json{{"completeLevelsCount", completed}, {"ActiveArrowSkills", json::array({1, 2, 3, 4, 5, 6, 7})}};
    scenario_.ads =
        show == "nofill" ? json{{"rewarded", "nofill"}} : json{{"rewarded", {{"load", "fill"}, {"show", show}}}};
    StartGame(7, &scenario_);
    if (auto* uis = scene_->FindSystem<engine::UISystem>()) uis->buildDrawList = false;
    logic_ = scene_->Find<RewardArrowLogic>();
    ads_ = scene_->Find<AdsFeature>();
    arrows_ = scene_->Find<ArrowFeature>();
    bow_ = scene_->Find<BowFeature>();
    view_ = ui_->rewardArrowView.get();
    ASSERT_TRUE(logic_ && ads_ && arrows_ && bow_ && view_ && view_->UIView && view_->IconsParent);
    ASSERT_EQ(view_->Icons.size(), 6u);
    AppEvents::ShowRewardedAds.Subscribe([this](std::string placement, int) { asked_.push_back(placement); });
    ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 1; }));
  }
  void TearDown() override {
    AppEvents::ShowRewardedAds.Clear();
    GameSceneTest::TearDown();
    asked_.clear();
    spawns_ = 0;
  }
  bool Shown(engine::Component* c) const { return c && c->gameObject()->activeInHierarchy(); }
  bool Shown(engine::SceneObject* o) const { return o && o->activeInHierarchy(); }
  bool OfferShown() const { return view_->UIView->IsShown(); }
  float StripX() const { return view_->IconsParent->transform().localPosition().x; }
  // Ticks until the rolling strip stands well inside the band that picks this arrow.
  bool RollTo(EnumArrowType kind) {
    return TickUntil(
        [&] {
          return RewardArrowLogic::ArrowAt(StripX() - 40.0f) == kind &&
                 RewardArrowLogic::ArrowAt(StripX() + 40.0f) == kind;
        },
        4.0f);
  }
  ArrowRefs* Template(EnumArrowType kind) const {
    engine::SceneObject* t = engine::Assets::GetTemplate(ArrowKey(kind));
    return t ? t->GetComponent<ArrowRefs>() : nullptr;
  }
  // The kinds whose select button the play screen would show.
  std::vector<EnumArrowType> Buttons() const {
    std::vector<EnumArrowType> out;
    for (auto& ref : ui_->playView->SelectButtons)
      if (ArrowSelectButtonRefs* b = ref.get(); b && b->gameObject()->activeSelf()) out.push_back(b->type);
    return out;
  }
  // The kind whose select button holds the selection glow (None when the glow is on none).
  EnumArrowType Glow() const {
    engine::SceneObject* glow = ui_->playView->GlowTransform->gameObject();
    for (auto& ref : ui_->playView->SelectButtons)
      if (ArrowSelectButtonRefs* b = ref.get(); b && glow->parent() == b->gameObject()) return b->type;
    return EnumArrowType::None;
  }
  // The kind of the arrow on the bow, once the bow has one.
  EnumArrowType OnTheBow() {
    TickUntil([&] { return bow_->isLoaded && arrows_->loadedArrow; }, 3.0f);
    ArrowRefs* a = arrows_->loadedArrow.get();
    return a ? a->Type : EnumArrowType::None;
  }
  // Wins the running level at once and leaves the complete screen for the next level's lobby.
  void WinAndGoOn() {
    const int before = spawns_;
    level_->ChangeState(EnumLevelState::LevelComplete);
    auto clickIfShown = [](const char* path) {
      engine::SceneObject* b = engine::UiPathRegistry::Find(path);
      std::string error;
      return b && b->activeInHierarchy() && engine::UiPathRegistry::Click(path, error);
    };
    ASSERT_TRUE(TickUntil(
        [&] {
          clickIfShown("rateUsView.BtnClose");  // the rate-us prompt may come up after a win
          return clickIfShown("completeView.NoThanksButton") || clickIfShown("completeView.nextLevelBTN");
        },
        5.0f));
    ASSERT_TRUE(TickUntil([&] { return spawns_ > before; }, 10.0f));
  }

  app::Scenario scenario_;
  RewardArrowLogic* logic_ = nullptr;
  AdsFeature* ads_ = nullptr;
  ArrowFeature* arrows_ = nullptr;
  BowFeature* bow_ = nullptr;
  RewardArrowViewRefs* view_ = nullptr;
  std::vector<std::string> asked_;
};

TEST_F(RewardArrowTest, TheOfferOpensAtItsWonLevelCountsOnlyAndRollsTheStrip) {
  struct Case {
    int completed;
    bool opens;
  };
  for (const Case c : {Case{4, false}, Case{5, true}, Case{6, false}, Case{8, true}, Case{12, true}, Case{15, true},
                       Case{19, true}, Case{24, true}, Case{25, false}, Case{26, false}, Case{27, false},
                       Case{28, true}, Case{32, true}, Case{33, false}}) {
    SCOPED_TRACE(c.completed);
    Start(c.completed);
    EXPECT_EQ(OfferShown(), c.opens);
    if (c.opens) {
      EXPECT_EQ(view_->ArrowName->text, "<color=#FFEC1A>Legendary</color> Arrow!");
      EXPECT_TRUE(Shown(view_->BtnYes.get()) && Shown(view_->BtnNo.get()) && Shown(view_->YesArea.get()));
      EXPECT_TRUE(Shown(view_->ChooseText.get()) && Shown(view_->Aim.get()) && Shown(view_->IconsParent.get()));
      EXPECT_FALSE(Shown(view_->BtnClose.get()) || Shown(view_->ArrowIcon.get()));
      for (auto& d : view_->ArrowDescription) EXPECT_FALSE(Shown(d.get()));
      EXPECT_EQ(view_->ShootArrow->alpha(), 0.0f);
      // The strip rolls right at 252 units a second and jumps back to 0 every 2.5 s.
      const float x0 = StripX();
      Ticks(30);
      EXPECT_NEAR(StripX(), std::fmod(x0 + 126.0f, 630.0f), 5.0f);
      float lowest = std::numeric_limits<float>::max(), highest = 0.0f;
      for (int i = 0; i < 200; ++i) {
        Ticks(1);
        lowest = std::min(lowest, StripX());
        highest = std::max(highest, StripX());
      }
      EXPECT_LT(lowest, 10.0f);
      EXPECT_GT(highest, 620.0f);
      EXPECT_LE(highest, 630.0f);
      EXPECT_TRUE(logic_->isRolle && logic_->isActive);
    } else {
      // Nothing covers the lobby: the level starts at once.
      Click("lobbyView.StartButton");
      EXPECT_EQ(level_->state, EnumLevelState::Running);
    }
    TearDown();
  }
}

// The lesson levels that the legendary counts share (5, 12 and 15 won) keep their taught arrows:
// with the tutorial on, the offer stays closed there and the step runs; elsewhere it opens.
TEST_F(RewardArrowTest, WithTheTutorialOnALessonLevelOpensNoOffer) {
  showTutor = true;
  struct Case {
    int completed;
    bool opens;
  };
  for (const Case c : {Case{5, false}, Case{8, true}, Case{12, false}, Case{15, false}, Case{19, true}}) {
    SCOPED_TRACE(c.completed);
    Start(c.completed);
    EXPECT_EQ(OfferShown(), c.opens);
    TutorialFeature* tutorial = scene_->Find<TutorialFeature>();
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->StepSlotAt(c.completed) >= 0, !c.opens);
    if (!c.opens) {
      // The step's overlay is up and the lobby's Start is not covered.
      EXPECT_TRUE(tutorial->TutorView && tutorial->TutorView->IsShown());
      Click("lobbyView.StartButton");
      EXPECT_EQ(level_->state, EnumLevelState::Running);
    }
    TearDown();
  }
}

// What the player sees is what the shot picks: with the strip at x, the icon nearest the aim is
// the arrow of the band x falls in, and the strip shows the three legendary arrows twice.
TEST_F(RewardArrowTest, TheIconUnderTheAimIsTheArrowTheShotPicks) {
  Start(5);
  const std::vector<std::string> keys = arrows_->Settings->RewardedArrowPrefabs;
  ASSERT_EQ(keys.size(), 3u);
  for (size_t i = 0; i < 6; ++i) {
    engine::SceneObject* t = engine::Assets::GetTemplate(keys[i % 3]);
    ASSERT_TRUE(t);
    EXPECT_EQ(view_->Icons[i]->image, t->GetComponent<ArrowRefs>()->SqrIcon) << i;
  }
  engine::UIRect* aim = view_->Aim->GetComponent<engine::UIRect>();
  for (float x : {0.0f, 60.0f, 150.0f, 210.0f, 270.0f, 360.0f, 420.0f, 480.0f, 570.0f, 629.0f}) {
    SCOPED_TRACE(x);
    engine::Tweens::Kill(&view_->IconsParent->transform());
    view_->IconsParent->transform().SetLocalPosition({x, 0.0f, 0.0f});
    Ticks(1);
    float nearest = std::numeric_limits<float>::max();
    uint32_t under = 0;
    for (auto& icon : view_->Icons) {
      const float d =
          glm::length(icon->gameObject()->GetComponent<engine::UIRect>()->ScreenCenter() - aim->ScreenCenter());
      if (d < nearest) {
        nearest = d;
        under = icon->image;
      }
    }
    ArrowRefs* picked = Template(RewardArrowLogic::ArrowAt(x));
    ASSERT_TRUE(picked);
    EXPECT_EQ(under, picked->SqrIcon) << "the icon under the aim is not the " << picked->ArrowName;
  }
}

// The shot stops the strip where it stands; when the arrow lands, its place picks the ad (and so
// the arrow): below 105 and from 525 the dragon, from 105 the demonic, from 315 the holy arrow. An
// ad closed early grants nothing and the strip rolls again.
TEST_F(RewardArrowTest, TheStripsPlaceAtTheShotPicksTheArrowAndAnAdClosedEarlyRollsItAgain) {
  Start(5, "close");
  int skipped = 0, granted = 0;
  ui_->OnSkipRewardArrow.Subscribe([&] { ++skipped; });
  ui_->OnGetRewardArrow.Subscribe([&](EnumArrowType) { ++granted; });
  struct Edge {
    float x;
    EnumArrowType kind;
  };
  for (const Edge e :
       {Edge{0.0f, EnumArrowType::Dragon}, Edge{104.9f, EnumArrowType::Dragon}, Edge{105.0f, EnumArrowType::Demonic},
        Edge{314.9f, EnumArrowType::Demonic}, Edge{315.0f, EnumArrowType::Holy}, Edge{524.9f, EnumArrowType::Holy},
        Edge{525.0f, EnumArrowType::Dragon}, Edge{629.9f, EnumArrowType::Dragon}}) {
    SCOPED_TRACE(e.x);
    ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady && logic_->isRolle; }, 10.0f));
    const size_t asks = asked_.size();
    const int skips = skipped;
    engine::Tweens::Kill(&view_->IconsParent->transform());
    view_->IconsParent->transform().SetLocalPosition({e.x, 0.0f, 0.0f});
    logic_->TryToUpgradeArrow();
    EXPECT_FALSE(logic_->isRolle);
    ASSERT_TRUE(TickUntil([&] { return asked_.size() > asks; }, 1.5f)) << "the arrow lands and the ad is asked for";
    EXPECT_EQ(asked_.back(), Placement(e.kind));
    EXPECT_FLOAT_EQ(StripX(), e.x) << "the strip stands where it was shot";
    // Closed before its reward: the offer rolls again from the start, and nothing is granted.
    ASSERT_TRUE(TickUntil([&] { return skipped > skips; }, 10.0f));
    EXPECT_TRUE(OfferShown());
    EXPECT_TRUE(logic_->isRolle);
    EXPECT_TRUE(Shown(view_->BtnYes.get()) && Shown(view_->IconsParent.get()));
    EXPECT_FALSE(Shown(view_->BtnClose.get()));
    Ticks(5);
    EXPECT_GT(StripX(), 0.0f);
    EXPECT_LT(StripX(), 30.0f);
  }
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(save_->data.loadedArrowType, EnumArrowType::Default);
  const std::vector<EnumArrowType> open = Buttons();
  EXPECT_TRUE(std::find(open.begin(), open.end(), EnumArrowType::Holy) == open.end());
  // Declined at last: the lobby as it was.
  Click("rewardArrowView.BtnNo");
  EXPECT_FALSE(OfferShown());
  EXPECT_FALSE(logic_->isRolle || logic_->isActive);
  Click("lobbyView.StartButton");
  EXPECT_EQ(level_->state, EnumLevelState::Running);
  EXPECT_EQ(OnTheBow(), EnumArrowType::Default);
}

// For each legendary arrow: the shot while its icon is under the aim, the watched ad, the arrow
// shown with what it does, the level played with it (only its button, with the selection glow),
// and the next level back to the arrows the record opens (the glow back on the plain arrow).
TEST_F(RewardArrowTest, AWatchedAdGrantsTheArrowUnderTheAimForTheComingLevelOnly) {
  for (EnumArrowType kind : {EnumArrowType::Holy, EnumArrowType::Demonic, EnumArrowType::Dragon}) {
    SCOPED_TRACE(ArrowKey(kind));
    Start(5);
    ArrowRefs* arrow = Template(kind);
    ASSERT_TRUE(arrow);
    const int started = save_->data.dirtyStartLevel;
    ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
    ASSERT_TRUE(RollTo(kind));
    Click("rewardArrowView.BtnYes");
    EXPECT_FALSE(logic_->isRolle);
    const float stopped = StripX();
    Ticks(10);
    EXPECT_FLOAT_EQ(StripX(), stopped) << "the shot stops the strip";
    ASSERT_TRUE(TickUntil([&] { return Shown(view_->BtnClose.get()); }, 20.0f)) << "the watched ad grants the arrow";
    EXPECT_EQ(asked_, std::vector<std::string>{Placement(kind)});
    EXPECT_EQ(view_->ArrowName->text, arrow->ArrowName);
    EXPECT_TRUE(Shown(view_->ArrowIcon.get()));
    EXPECT_EQ(view_->ArrowIcon->image, arrow->SqrIcon);
    const size_t described = kind == EnumArrowType::Holy ? 0 : kind == EnumArrowType::Demonic ? 1 : 2;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Shown(view_->ArrowDescription[i].get()), i == described) << i;
    EXPECT_FALSE(Shown(view_->BtnYes.get()) || Shown(view_->BtnNo.get()) || Shown(view_->IconsParent.get()) ||
                 Shown(view_->Aim.get()) || Shown(view_->ChooseText.get()));
    EXPECT_FALSE(view_->YesArea->interactable);
    EXPECT_EQ(save_->data.loadedArrowType, kind);
    EXPECT_EQ(Buttons(), std::vector<EnumArrowType>{kind}) << "only the won arrow's button";
    EXPECT_EQ(Glow(), kind) << "the glow marks the won arrow's button, the one shown";

    // Play: the level starts at once with the arrow on the bow.
    int starts = 0;
    ui_->OnLevelStart.Subscribe([&] { ++starts; });
    Click("rewardArrowView.BtnClose");
    EXPECT_EQ(level_->state, EnumLevelState::Running);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(save_->data.dirtyStartLevel, started + 1);
    EXPECT_FALSE(OfferShown());
    EXPECT_EQ(OnTheBow(), kind);

    // The next level: no offer at 6 wins, the arrows of the record, the plain arrow on the bow.
    WinAndGoOn();
    EXPECT_FALSE(OfferShown());
    EXPECT_EQ(save_->data.loadedArrowType, EnumArrowType::Default);
    const std::vector<EnumArrowType> open = Buttons();
    EXPECT_TRUE(std::find(open.begin(), open.end(), kind) == open.end());
    EXPECT_TRUE(std::find(open.begin(), open.end(), EnumArrowType::Default) != open.end());
    EXPECT_TRUE(std::find(open.begin(), open.end(), EnumArrowType::Ice) != open.end()) << "opened at 3 wins";
    EXPECT_EQ(Glow(), EnumArrowType::Default) << "the glow is back on the plain arrow's button";
    Click("lobbyView.StartButton");
    EXPECT_EQ(OnTheBow(), EnumArrowType::Default);
    TearDown();
  }
}

TEST_F(RewardArrowTest, AWonArrowLeftOnScreenClosesAfterSevenSecondsAndTheLevelWaitsForStart) {
  Start(8);
  ASSERT_TRUE(TickUntil([&] { return ads_->isRewardReady; }, 5.0f));
  ASSERT_TRUE(RollTo(EnumArrowType::Holy));
  Click("rewardArrowView.BtnYes");
  ASSERT_TRUE(TickUntil([&] { return Shown(view_->BtnClose.get()); }, 20.0f));
  Ticks(static_cast<int>(6.8f / kFrame));
  EXPECT_TRUE(OfferShown()) << "still there after 6.8 s";
  ASSERT_TRUE(TickUntil([&] { return !OfferShown(); }, 0.5f)) << "gone after 7 s";
  EXPECT_FALSE(logic_->isActive);
  EXPECT_EQ(level_->state, EnumLevelState::Lobby) << "the level does not start by itself";
  Click("lobbyView.StartButton");
  EXPECT_EQ(level_->state, EnumLevelState::Running);
  EXPECT_EQ(OnTheBow(), EnumArrowType::Holy) << "the won arrow is still the one for this level";
}

TEST_F(RewardArrowTest, WithNoAdReadyTheShotDoesNothingAndTheStripRollsOn) {
  Start(5, "nofill");
  Ticks(150);
  ASSERT_FALSE(ads_->isRewardReady);
  auto* dim = view_->BtnYes->gameObject()->GetComponent<engine::UICanvasGroup>();
  ASSERT_TRUE(dim);
  EXPECT_FLOAT_EQ(dim->alpha, 0.4f) << "the shoot button is dimmed while no ad is ready";
  Click("rewardArrowView.BtnYes");
  Click("rewardArrowView.YesArea");
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(logic_->isRolle);
  const float x = StripX();
  Ticks(10);
  EXPECT_NE(StripX(), x) << "the strip keeps rolling";
  EXPECT_FLOAT_EQ(view_->ShootArrow->alpha(), 0.0f) << "no arrow flies";
  // No thanks: the strip stops, the offer goes, the lobby starts the level as usual.
  Click("rewardArrowView.BtnNo");
  EXPECT_FALSE(OfferShown());
  const float at = StripX();
  Ticks(10);
  EXPECT_FLOAT_EQ(StripX(), at);
  EXPECT_EQ(level_->state, EnumLevelState::Lobby);
  Click("lobbyView.StartButton");
  EXPECT_EQ(level_->state, EnumLevelState::Running);
  EXPECT_EQ(OnTheBow(), EnumArrowType::Default);
}

}  // namespace
