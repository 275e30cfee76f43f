// The bow in the real game scene: the load cycle and its timings (a reload after a shot, a
// change of kind during a reload, the kind already loaded), two taps in one aim giving one
// shot, the release sound of every kind, the universe arrow with and without its skill, the
// arrow skins of the two reward bows, the reward kind falling back at a level spawn, and loads
// taken from the spare copies exactly as new copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Scenario.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Trace.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/VibroFeature.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/BowSettings.h"
#include "tests/game/level/GameSceneTest.h"

namespace {

using A = EnumArrowType;

class BowTest : public GameSceneTest {
 protected:
  // Starts a player with these saved fields (none: a fresh player) and runs to the first level
  // spawn, where the bow is placed and starts loading.
  void Start(const nlohmann::json& fields = nlohmann::json::object(), uint64_t seed = 5) {
    app::Scenario scenario;
    scenario.record = nlohmann::json{{"dataVersion", 1.0}};
    for (auto& [k, v] : fields.items()) scenario.record[k] = v;
    StartGame(seed, fields.empty() ? nullptr : &scenario);
    bow_ = scene_->Find<BowFeature>();
    arrows_ = scene_->Find<ArrowFeature>();
    auto* vibro = scene_->Find<VibroFeature>();
    ASSERT_TRUE(bow_ && arrows_ && vibro);
    bow_->OnShoot.Subscribe([this] { ++shots_; });
    vibro->OnVibrateLight.Subscribe([this] { ++vibrations_; });
    engine::Trace::SetSink([this](const engine::OrderedJson& r) {
      if (r.value("kind", "") == "sound") sounds_.push_back(r.value("sound", ""));
    });
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
    ASSERT_TRUE(bow_->Settings && arrows_->Settings);
    reload_ = bow_->Settings->ReloadTime;
    ASSERT_GT(reload_, 0.1f);
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    GameSceneTest::TearDown();
  }

  // Game time until the condition holds, frame by frame (-1 when it does not within the limit).
  float TimeUntil(const std::function<bool()>& done, float limit = 3.0f) {
    for (int i = 0; i <= static_cast<int>(limit / kFrame); ++i) {
      if (done()) return static_cast<float>(i) * kFrame;
      scene_->Tick(kFrame);
    }
    return -1.0f;
  }
  ArrowRefs* Loaded() const { return arrows_->loadedArrow.get(); }
  bool Ready(A kind) const { return bow_->isLoaded && Loaded() && Loaded()->Type == kind; }
  // A tap high in the sky over the path: nothing of the level is in the way.
  void Tap() { bow_->OnPlayerTap.Raise({engine::Screen::width * 0.5f, engine::Screen::height * 0.9f}); }
  // Taps once loaded and ticks until the arrow has left the bow.
  void Shoot() {
    ASSERT_GE(TimeUntil([&] { return bow_->isLoaded; }), 0.0f);
    const int before = shots_;
    sounds_.clear();
    Tap();
    ASSERT_GE(TimeUntil([&] { return shots_ > before; }, 1.0f), 0.0f);
  }
  void Change(A kind) { bow_->OnChangeArrowType.Raise(kind); }

  BowFeature* bow_ = nullptr;
  ArrowFeature* arrows_ = nullptr;
  float reload_ = 0.0f;
  int shots_ = 0;
  int vibrations_ = 0;
  std::vector<std::string> sounds_;
};

constexpr float kSlack = 2.5f / 60.0f;  // the frame a wait ends in, plus one

TEST_F(BowTest, LoadCycleReloadsAfterAShotAndChangesKindInTwoThirds) {
  Start();
  // The bow placed at the spawn loads like a reload: visible after two thirds, ready after all.
  EXPECT_NEAR(TimeUntil([&] { return Loaded() != nullptr; }), reload_ / 1.5f, kSlack);
  EXPECT_FALSE(bow_->isLoaded);
  EXPECT_NEAR(TimeUntil([&] { return bow_->isLoaded; }), reload_ / 3.0f, kSlack);
  EXPECT_TRUE(Ready(A::Default));

  // Two taps within the 0.1 s aim: one arrow, one sound, one vibration.
  sounds_.clear();
  Tap();
  EXPECT_FALSE(bow_->isLoaded) << "a tap unloads at once";
  Ticks(2);
  Tap();
  Ticks(12);
  EXPECT_EQ(shots_, 1);
  EXPECT_EQ(vibrations_, 1);
  EXPECT_EQ(arrows_->activeArrowsList.size(), 1u);
  EXPECT_EQ(sounds_, std::vector<std::string>{"DefaultShot"});
  EXPECT_EQ(Loaded(), nullptr) << "the released arrow left the bow";

  // The reload after the shot takes the whole reload time.
  Shoot();
  EXPECT_NEAR(TimeUntil([&] { return Loaded() != nullptr; }), reload_ / 1.5f, kSlack);
  EXPECT_NEAR(TimeUntil([&] { return bow_->isLoaded; }), reload_ / 3.0f, kSlack);

  // A change of kind during a reload stops it: the new kind shows after a third and is ready
  // after two thirds, and the stopped reload never puts its arrow on the bow.
  Shoot();
  Ticks(6);
  Change(A::Fire);
  EXPECT_FALSE(bow_->isLoaded);
  EXPECT_EQ(save_->data.loadedArrowType, A::Fire);
  EXPECT_NEAR(TimeUntil([&] { return Loaded() != nullptr; }), reload_ / 3.0f, kSlack);
  EXPECT_EQ(Loaded()->Type, A::Fire);
  EXPECT_NEAR(TimeUntil([&] { return bow_->isLoaded; }), reload_ / 3.0f, kSlack);
  EXPECT_TRUE(Ready(A::Fire));

  // The kind already loaded: nothing reloads, the arrow stays ready.
  ArrowRefs* ready = Loaded();
  Change(A::Fire);
  Ticks(static_cast<int>(reload_ / kFrame) + 5);
  EXPECT_TRUE(bow_->isLoaded);
  EXPECT_EQ(Loaded(), ready);
}

TEST_F(BowTest, EveryKindReleasesWithItsOwnSound) {
  struct Row {
    A kind;
    std::vector<std::string> sounds;  // "DragonShoot_*" stands for any of the four
  };
  const std::vector<Row> rows = {
      {A::Default, {"DefaultShot"}}, {A::Fire, {"FireShot"}},         {A::Ice, {"IceShot"}},
      {A::Electro, {"ElectroShot"}}, {A::Universe, {"UniverseShot"}}, {A::Magic, {"MagicShot"}},
      {A::Tornado, {"AirShot"}},     {A::Holy, {"HolyShot"}},         {A::Dragon, {"DefaultShot", "DragonShoot_*"}},
      {A::Demonic, {"HellShoot"}},
  };
  Start();
  std::set<std::string> dragonLines;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(static_cast<int>(row.kind)));
    const int repeats = row.kind == A::Dragon ? 24 : 1;
    Change(row.kind);
    for (int r = 0; r < repeats; ++r) {
      ASSERT_GE(TimeUntil([&] { return Ready(row.kind); }), 0.0f);
      Shoot();
      ASSERT_EQ(sounds_.size(), row.sounds.size()) << ::testing::PrintToString(sounds_);
      for (size_t i = 0; i < sounds_.size(); ++i) {
        if (row.sounds[i] == "DragonShoot_*") {
          EXPECT_EQ(sounds_[i].rfind("DragonShoot_", 0), 0u) << sounds_[i];
          dragonLines.insert(sounds_[i]);
        } else {
          EXPECT_EQ(sounds_[i], row.sounds[i]);
        }
      }
    }
  }
  EXPECT_EQ(dragonLines.size(), 4u) << "all four dragon shots are drawn";
}

TEST_F(BowTest, UniverseArrowDrawsAKindAndWithItsSkillFliesAsThree) {
  const std::set<A> drawable = {A::Default, A::Ice, A::Fire, A::Electro, A::Tornado, A::Magic};
  Start();
  Change(A::Universe);

  // Without the skill: one arrow, which becomes one of the six kinds; all six turn up.
  std::set<A> seen;
  for (int i = 0; i < 30; ++i) {
    ASSERT_GE(TimeUntil([&] { return Ready(A::Universe); }), 0.0f);
    ArrowRefs* arrow = Loaded();
    const size_t before = arrows_->activeArrowsList.size();
    Shoot();
    ASSERT_EQ(arrows_->activeArrowsList.size(), before + 1);
    EXPECT_TRUE(drawable.count(arrow->Type)) << static_cast<int>(arrow->Type);
    seen.insert(arrow->Type);
  }
  EXPECT_EQ(seen, drawable);

  // With the skill: two copies beside the arrow, each with its own draw, the skill kept; they
  // swing aside and come back to fly parallel to it.
  ASSERT_GE(TimeUntil([&] { return Ready(A::Universe); }), 0.0f);
  ArrowRefs* main = Loaded();
  main->isFirstSkillActive = true;
  const size_t before = arrows_->activeArrowsList.size();
  Shoot();
  ASSERT_EQ(arrows_->activeArrowsList.size(), before + 3);
  std::vector<engine::Ref<ArrowRefs>> three(arrows_->activeArrowsList.end() - 3, arrows_->activeArrowsList.end());
  for (auto& a : three) {
    ASSERT_TRUE(a);
    EXPECT_TRUE(drawable.count(a->Type));
    EXPECT_TRUE(a->isFirstSkillActive);
    EXPECT_TRUE(a->colisionCollider->enabled());
  }
  Ticks(3);
  const glm::vec3 aim = main->transform().forward();
  EXPECT_LT(glm::dot(three[1]->transform().forward(), aim), 0.999f) << "the copies first swing aside";
  EXPECT_LT(glm::dot(three[2]->transform().forward(), aim), 0.999f);
  Ticks(30);
  for (auto& a : three) {
    ASSERT_TRUE(a) << "nothing in the sky ends an arrow";
    EXPECT_GT(glm::dot(a->transform().forward(), main->transform().forward()), 0.9999f);
  }
}

TEST_F(BowTest, RewardBowsDressEveryArrowInTheirSkin) {
  struct Row {
    EnumBowType bow;
    bool defaultSkin, reward1, reward2;
  };
  for (const Row& row :
       {Row{EnumBowType::Default, true, false, false}, Row{EnumBowType::Elven, true, false, false},
        Row{EnumBowType::RoyalGuard, false, true, false}, Row{EnumBowType::Composite, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(row.bow));
    Start({{"selectedBow", static_cast<int>(row.bow)}, {"buyedBows", {0, static_cast<int>(row.bow)}}});
    ASSERT_TRUE(bow_->CurrentBow);
    EXPECT_EQ(bow_->CurrentBow->Type, row.bow);
    for (A kind : {A::Default, A::Ice}) {
      Change(kind);
      ASSERT_GE(TimeUntil([&] { return Ready(kind); }), 0.0f);
      ArrowRefs* a = Loaded();
      EXPECT_EQ(a->skinDefault->activeSelf(), row.defaultSkin);
      EXPECT_EQ(a->skinReward_1 && a->skinReward_1->activeSelf(), row.reward1);
      EXPECT_EQ(a->skinReward_2 && a->skinReward_2->activeSelf(), row.reward2);
    }
    TearDown();
    spawns_ = shots_ = vibrations_ = 0;
  }
}

TEST_F(BowTest, ARewardKindFallsBackToTheDefaultArrowAtALevelSpawn) {
  for (auto [saved, after] : {std::pair{A::Holy, A::Default}, std::pair{A::Demonic, A::Default},
                              std::pair{A::Fire, A::Fire}, std::pair{A::Tornado, A::Tornado}}) {
    SCOPED_TRACE(static_cast<int>(saved));
    Start({{"loadedArrowType", static_cast<int>(saved)}});
    EXPECT_EQ(save_->data.loadedArrowType, after);
    // After the next shot the bow loads what the record now holds.
    Shoot();
    EXPECT_GE(TimeUntil([this, expected = after] { return Ready(expected); }), 0.0f);
    TearDown();
    spawns_ = shots_ = vibrations_ = 0;
  }
}

// Loads come from copies made before they are needed (as the level is built): the arrow on the
// bow is, object for object, what a copy of its template made at that moment would be (active
// flags, layers, local poses, components enabled and awake, last under the bow's spawn point),
// and a skill bought after the copies were made is on the next arrow loaded.
void ExpectSameTree(const engine::SceneObject& got, const engine::SceneObject& want, const std::string& path) {
  EXPECT_EQ(got.name(), want.name()) << path;
  EXPECT_EQ(got.activeSelf(), want.activeSelf()) << path;
  EXPECT_EQ(got.activeInHierarchy(), want.activeInHierarchy()) << path;
  EXPECT_EQ(got.layer(), want.layer()) << path;
  EXPECT_EQ(got.transform().localPosition(), want.transform().localPosition()) << path;
  EXPECT_EQ(got.transform().localRotation(), want.transform().localRotation()) << path;
  EXPECT_EQ(got.transform().localScale(), want.transform().localScale()) << path;
  ASSERT_EQ(got.components().size(), want.components().size()) << path;
  for (size_t i = 0; i < got.components().size(); ++i) {
    EXPECT_STREQ(got.components()[i]->TypeName(), want.components()[i]->TypeName()) << path;
    EXPECT_EQ(got.components()[i]->enabled(), want.components()[i]->enabled()) << path << " #" << i;
    EXPECT_EQ(got.components()[i]->isActiveAndEnabled(), want.components()[i]->isActiveAndEnabled())
        << path << " #" << i;
  }
  ASSERT_EQ(got.childCount(), want.childCount()) << path;
  for (int i = 0; i < got.childCount(); ++i)
    ExpectSameTree(*got.child(i), *want.child(i), path + "/" + got.child(i)->name());
}

TEST_F(BowTest, ALoadedArrowIsLikeANewCopyOfItsTemplateAndCarriesASkillBoughtMeanwhile) {
  Start();
  for (A kind : {A::Default, A::Fire}) {
    if (kind != A::Default) Change(kind);
    ASSERT_GE(TimeUntil([&] { return Ready(kind); }), 0.0f);
    Shoot();  // the second load of the kind
    ASSERT_GE(TimeUntil([&] { return Ready(kind); }), 0.0f);
    engine::SceneObject* loaded = Loaded()->gameObject();
    engine::SceneObject* spawn = loaded->parent();
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->child(spawn->childCount() - 1), loaded) << "last under the spawn point";
    const std::string key = kind == A::Default ? "Arrow_Default" : "Arrow_Fire";
    engine::SceneObject* fresh = scene_->Instantiate(*engine::Assets::GetTemplate(key), spawn);
    ExpectSameTree(*loaded, *fresh, key);
    EXPECT_EQ(loaded->GetComponent<ArrowRefs>()->Type, kind);
    scene_->DestroyImmediate(fresh);
  }

  ArrowRefs* tmpl = engine::Assets::GetTemplate("Arrow_Fire")->GetComponent<ArrowRefs>();
  ASSERT_FALSE(tmpl->isFirstSkillActive);
  EXPECT_FALSE(Loaded()->isFirstSkillActive);
  tmpl->isFirstSkillActive = true;  // as buying the skill does
  Shoot();
  const bool carried = TimeUntil([&] { return Ready(A::Fire); }) >= 0.0f && Loaded()->isFirstSkillActive;
  tmpl->isFirstSkillActive = false;  // templates outlive the test
  EXPECT_TRUE(carried) << "the skill bought after the spare copies were made";
}

}  // namespace
