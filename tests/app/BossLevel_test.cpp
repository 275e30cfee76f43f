// Boss levels played through the real game scene: the autoplay bot plays the fifth level of the
// shipped collection as a returning player, and the trace and the scene show the boss's whole
// course (set up at the spawn, walking only from the boss stage, each hit's health by the boss's
// rules, its death, the princess freed, the level won, the boss reward paid, the music back).
// A boss left alone fails the level; the bot wins every boss level of the collection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UISystem.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/PrincessRefs.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using runner_test::kFrame;

class BossLevelTest : public runner_test::SessionTest {
 protected:
  // A returning player about to play level `number`.
  void Start(int number, uint64_t seed) {
    BeginLevel(number, seed);
    if (HasFatalFailure()) return;
    level_ = scene_->Find<LevelFeature>();
    enemies_ = scene_->Find<EnemyFeature>();
    bosses_ = scene_->Find<BossFeature>();
    player_ = scene_->Find<PlayerFeature>();
    save_ = scene_->Find<SaveAndLoadDataFeature>();
    ASSERT_TRUE(level_ && enemies_ && bosses_ && player_ && save_);
  }
  bool AtBossStage() const {
    PlayerRefs* p = player_->player.get();
    const int count = static_cast<int>(enemies_->stagesList.size());
    return p && enemies_->stage == count - 2 && p->playerStage == enemies_->stage;
  }

  LevelFeature* level_ = nullptr;
  EnemyFeature* enemies_ = nullptr;
  BossFeature* bosses_ = nullptr;
  PlayerFeature* player_ = nullptr;
  SaveAndLoadDataFeature* save_ = nullptr;
};

// What one hit costs the boss by its rules: 4 on the head (8 with a holy arrow); on the body 1,
// one more from a holy arrow or from an electro arrow's shock, when the first point left it alive.
int HitCost(RagdollPartType part, EnumArrowType kind, int before) {
  if (part == RagdollPartType::Head) return kind == EnumArrowType::Holy ? 8 : 4;
  if (before - 1 <= 0) return 1;
  return kind == EnumArrowType::Holy || kind == EnumArrowType::Electro ? 2 : 1;
}

TEST_F(BossLevelTest, TheBotBeatsTheFifthLevelsBossAndTheTraceShowsItsWholeCourse) {
  Start(5, 2);
  struct Seen {
    std::string kind, what;
    int hp = 0;
    double t = 0.0;
  };
  std::vector<Seen> trace;
  engine::Trace::SetSink([&](const engine::OrderedJson& r) {
    const std::string kind = r.value("kind", "");
    Seen s{kind, "", 0, r.value("t", 0.0)};
    if (kind == "channel")
      s.what = r.value("hub", "") + "." + r.value("channel", "");
    else if (kind == "boss")
      s.what = r.value("event", ""), s.hp = r.value("hp", 0);
    else if (kind == "track")
      s.what = r.value("track", "");
    else if (kind == "state")
      s.what = r.value("state", "");
    else
      return;
    trace.push_back(s);
  });

  // Every hit on the boss, checked against its rules as it lands: the game's handlers run first,
  // so the health signal of a hit has been raised (in this frame) when this one runs. Every
  // other signal is a burn ending (2 points) or a stun ending (none).
  struct Signal {
    int hp;
    int64_t frame;
    bool hit = false;
  };
  std::vector<Signal> signalsSeen;
  std::vector<std::string> wrong;
  int hits = 0;
  bosses_->OnBossGetDamage.Subscribe([&](BossRefs* b) {
    signalsSeen.push_back({b->heathPoints, engine::Time::frameCount});
  });
  ArrowFeature* arrows = scene_->Find<ArrowFeature>();
  bosses_->OnBossInit.Subscribe([&] {
    BossRefs* boss = bosses_->boss.get();
    for (auto& ref : boss->hitParts) {
      engine::Ref<RagdollPartRefs> part = ref;
      part->CollisionCatcher->AddTriggerEnter(nullptr, [&, part, boss](engine::Collider* other) {
        ArrowRefs* arrow = other->gameObject()->GetComponent<ArrowRefs>();
        if (!arrow || !engine::LayerMask::IsOnLayer(other->gameObject()->layer(), arrows->Settings->ArrowLayer)) return;
        if (signalsSeen.empty() || signalsSeen.back().hit || signalsSeen.back().frame != engine::Time::frameCount)
          return;  // no signal of its own: the boss was dead already
        signalsSeen.back().hit = true;
        ++hits;
        const size_t n = signalsSeen.size();
        const int before = n >= 2 ? signalsSeen[n - 2].hp : boss->maxHP;
        const int expected = before - HitCost(part->PartType, arrow->Type, before);
        if (signalsSeen.back().hp != expected)
          wrong.push_back("a hit on part " + std::to_string(static_cast<int>(part->PartType)) + " by kind " +
                          std::to_string(static_cast<int>(arrow->Type)) + " left " +
                          std::to_string(signalsSeen.back().hp) + ", not " + std::to_string(expected));
      });
    }
  });

  ASSERT_TRUE(TickUntil([&] { return bosses_->boss.get() != nullptr; }, 5.0f));
  BossRefs* boss = bosses_->boss.get();
  const glm::vec3 bossStart = boss->transform().position();
  const int money = save_->data.earnerdMoneyCount;
  EXPECT_EQ(level_->MoneyPerLevel, level_->Settings->MoneyPerBossLevel);

  app::AutoplayBot bot(*scene_, 2);
  bool movedEarly = false;
  ASSERT_TRUE(TickUntil([&] { return bot.levelsEnded() >= 1; }, 180.0f,
                        [&] {
                          if (!AtBossStage() && boss->isAlive() && boss->transform().position() != bossStart)
                            movedEarly = true;
                          bot.Update();
                        }));
  ASSERT_TRUE(bot.results().front().won) << app::AutoplayBot::Describe(bot.results().front());
  EXPECT_FALSE(movedEarly) << "the boss stands still until the player stops at the boss stage";
  for (size_t i = 0; i < signalsSeen.size(); ++i) {
    if (signalsSeen[i].hit) continue;
    const int delta = signalsSeen[i].hp - (i > 0 ? signalsSeen[i - 1].hp : boss->maxHP);
    if (delta != -2 && delta != 0)
      wrong.push_back("signal " + std::to_string(i) + " changed the health by " + std::to_string(delta) +
                      " without a hit");
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_GE(hits, 1);

  auto find = [&](const std::string& kind, const std::string& what, size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i)
      if (trace[i].kind == kind && trace[i].what == what) return i;
    return trace.size();
  };
  const size_t init = find("channel", "BossFeature.OnBossInit");
  ASSERT_LT(init, trace.size());
  EXPECT_LT(init, find("state", "Running")) << "the boss is set up when the level spawns";
  // The boss walks once, at the second of the level's three stops (the boss stage).
  const size_t walk = find("boss", "walk");
  ASSERT_LT(walk, trace.size());
  int stopsBefore = 0;
  for (size_t i = 0; i < walk; ++i) stopsBefore += trace[i].what == "EnemyFeature.OnNextStage";
  EXPECT_EQ(stopsBefore, static_cast<int>(enemies_->stagesList.size()) - 2);
  EXPECT_EQ(find("boss", "walk", walk + 1), trace.size());
  // One health record per signal; the one that reaches 0 is followed by the death.
  size_t death = trace.size();
  int signals = 0;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].kind != "boss" || trace[i].what != "hp") continue;
    ++signals;
    if (trace[i].hp <= 0 && death == trace.size()) death = i;
  }
  EXPECT_EQ(signals, static_cast<int>(signalsSeen.size()));
  ASSERT_LT(death, trace.size()) << "the boss died";
  EXPECT_EQ(find("channel", "EnemyFeature.OnDeadEnemy", death), death + 1) << "its death is reported at once";
  // The music goes back to the day track a second after the death.
  const size_t music = find("track", "Default", death);
  ASSERT_LT(music, trace.size());
  EXPECT_NEAR(trace[music].t - trace[death].t, 1.0, 0.05);
  // The princess is freed at the last stop and the level is won; the boss reward is paid.
  EXPECT_LT(find("boss", "princess"), trace.size());
  EXPECT_LT(death, find("state", "LevelComplete"));
  PrincessRefs* princess = bosses_->princess.get();
  ASSERT_TRUE(princess);
  EXPECT_TRUE(princess->princessAnimator->GetBool("isDance"));
  for (auto& piece : princess->cagePartRefs) EXPECT_FALSE(piece->isKinematic()) << "the cage falls apart";
  EXPECT_EQ(save_->data.earnerdMoneyCount, money + level_->Settings->MoneyPerBossLevel);
  EXPECT_EQ(save_->data.completeLevelsCount, 5);
}

TEST_F(BossLevelTest, ABossLeftAloneReachesThePlayerAndFailsTheLevel) {
  Start(5, 1);
  app::AutoplayBot bot(*scene_, 1);
  ASSERT_TRUE(TickUntil([&] { return AtBossStage(); }, 120.0f, [&] { bot.Update(); }));
  BossRefs* boss = bosses_->boss.get();
  ASSERT_TRUE(boss && boss->isMove);
  // The bot stops shooting; the camp's own enemies are taken out of the way.
  for (auto& ref : enemies_->stagesList[static_cast<size_t>(enemies_->stage)]->enemies) {
    ref->healthPoints = 0;
    enemies_->OnGetDamage.Raise(ref.get(), glm::vec3(0.0f));
  }
  EXPECT_EQ(enemies_->stage, static_cast<int>(enemies_->stagesList.size()) - 2) << "the stage waits for the boss";
  ASSERT_TRUE(TickUntil([&] { return level_->state != EnumLevelState::Running; }, 60.0f));
  EXPECT_EQ(level_->state, EnumLevelState::LevelFailed);
  EXPECT_TRUE(boss->isAlive());
  EXPECT_FALSE(boss->isMove) << "the boss stops where it caught the player";
}

TEST_F(BossLevelTest, TheBotWinsEveryBossLevelOfTheCollection) {
  Start(1, 1);
  ASSERT_TRUE(level_->LevelCollection);
  const int count = static_cast<int>(level_->LevelCollection->Levels.size());
  ASSERT_GE(count, 30);
  session_.End();
  std::vector<std::string> lost;
  int played = 0;
  for (int number = 5; number <= count; number += 5) {
    SCOPED_TRACE(number);
    Start(number, static_cast<uint64_t>(number));
    ASSERT_TRUE(TickUntil([&] { return bosses_->boss.get() != nullptr; }, 5.0f)) << "level " << number << " has a boss";
    app::AutoplayBot bot(*scene_, static_cast<uint64_t>(number));
    ASSERT_TRUE(TickUntil([&] { return bot.levelsEnded() >= 1; }, 240.0f, [&] { bot.Update(); }));
    const app::AutoplayBot::LevelResult& r = bot.results().front();
    if (!r.won || r.level != number) lost.push_back(app::AutoplayBot::Describe(r));
    ++played;
    session_.End();
  }
  EXPECT_EQ(played, count / 5);
  EXPECT_TRUE(lost.empty()) << ::testing::PrintToString(lost);
}

}  // namespace
