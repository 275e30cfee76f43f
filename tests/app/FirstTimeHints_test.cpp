// The first-time hints through the real game, as separate runs of the quiver binary on one data
// folder (each run a restart of the game): a line shows once, is remembered in the preference
// store beside the saved record (never in it), and no later run shows it again; and in the game
// scene, a line's mark is on disk the moment the line shows (a kill then cannot lose it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "app/RunnerTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/platform/Prefs.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/level/FirstTimeHintsLogic.h"

namespace {

using runner_test::Lines;
using runner_test::ReadFile;
using runner_test::RunQuiver;
using runner_test::ScratchDir;
using runner_test::WriteFile;

struct Hint {
  std::string id, text;
};

struct Played {
  std::vector<Hint> hints;
  int knockDowns = 0;  // OnArrowKinematicReaction raises
  nlohmann::json prefs;
};

// Plays the scenario on `data` and collects the trace's hint records.
Played Play(const std::filesystem::path& scratch, const std::filesystem::path& data, const nlohmann::json& scenario) {
  WriteFile(scratch / "s.json", scenario.dump());
  const auto trace = scratch / "trace.jsonl";
  const auto r = RunQuiver("--headless --scenario '" + (scratch / "s.json").string() + "' --data-dir '" +
                               data.string() + "' --trace '" + trace.string() + "'",
                           scratch);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  Played run;
  for (const std::string& line : Lines(ReadFile(trace))) {
    const auto j = nlohmann::json::parse(line);
    if (j["kind"] == "hint") run.hints.push_back({j["hint"], j["text"]});
    if (j["kind"] == "channel" && j["channel"] == "OnArrowKinematicReaction") ++run.knockDowns;
  }
  run.prefs = nlohmann::json::parse(ReadFile(data / "prefs.json"));
  return run;
}

// A returning player on level c + 1 knocks the first walker down with a plain arrow in the chest
// once the first camp walks.
nlohmann::json KnockDownScenario(int c) {
  return {{"record", {{"completeLevelsCount", c}}},
          {"steps",
           {{{"until", {{"state", "Lobby"}}}, {"timeout", 20}},
            {{"wait", 1}},
            {{"click", "lobbyView.StartButton"}},
            {{"until", {{"state", "Running"}}}, {"timeout", 5}},
            {{"select_arrow", "Default"}},
            {{"wait", 3}},
            {{"tap_enemy", {{"part", "Chest"}}}},
            {{"wait", 1.5}},
            {{"quit", true}}}}};
}

// A returning player on level c + 1 starts the run and looks at the play screen.
nlohmann::json StartScenario(int c) {
  return {{"record", {{"completeLevelsCount", c}}},
          {"steps",
           {{{"until", {{"state", "Lobby"}}}, {"timeout", 20}},
            {{"wait", 1}},
            {{"click", "lobbyView.StartButton"}},
            {{"wait", 1}},
            {{"quit", true}}}}};
}

TEST(FirstTimeHints, TheKnockDownHintShowsOnceAndNeverAgainAfterARestart) {
  const auto data = ScratchDir("data");
  const Played first = Play(ScratchDir("first"), data, KnockDownScenario(1));
  EXPECT_GE(first.knockDowns, 1) << "the chest hit knocked the walker down";
  ASSERT_EQ(first.hints.size(), 1u);
  EXPECT_EQ(first.hints[0].id, "knock_down");
  EXPECT_NE(first.hints[0].text.find("Aim for the head!"), std::string::npos);
  // Remembered beside the saved record, not in it.
  EXPECT_EQ(first.prefs.value("Hint.KnockDown", ""), "1");
  const auto record = nlohmann::json::parse(first.prefs.value("StoredData", "{}"));
  for (const auto& [key, value] : record.items()) EXPECT_EQ(key.find("Hint"), std::string::npos) << key;

  // The game again (a restart), the same knock-down: no hint.
  for (int run = 0; run < 2; ++run) {
    const Played again = Play(ScratchDir("again" + std::to_string(run)), data, KnockDownScenario(1));
    EXPECT_GE(again.knockDowns, 1);
    EXPECT_TRUE(again.hints.empty()) << again.hints[0].text;
  }
}

TEST(FirstTimeHints, ANewArrowsNameAndPowerShowTheFirstTimeItsButtonAppears) {
  // Runs on one data folder, in order: the completed-level count, then the line expected ("" none).
  struct Case {
    int completed;
    std::string line;
  };
  const std::vector<Case> fresh = {
      {1, ""},                                                 // only the first two kinds are open
      {3, "Ice Arrow: freezes, kills fire and electro foes"},  // the ice arrow's button appears
      {3, ""},                                                 // and a restart does not repeat it
      {4, ""},
      {6, "Electro Arrow: stuns foes, and water carries it"},
  };
  const auto data = ScratchDir("data");
  for (size_t i = 0; i < fresh.size(); ++i) {
    const Played r = Play(ScratchDir("run" + std::to_string(i)), data, StartScenario(fresh[i].completed));
    if (fresh[i].line.empty()) {
      EXPECT_TRUE(r.hints.empty()) << "run " << i << ": " << r.hints[0].text;
    } else {
      ASSERT_EQ(r.hints.size(), 1u) << "run " << i;
      EXPECT_EQ(r.hints[0].id, "new_arrow");
      EXPECT_EQ(r.hints[0].text, fresh[i].line);
    }
  }

  // A returning player who never saw a line gets one, for the newest open kind, and not the older
  // ones later.
  const auto returning = ScratchDir("returning");
  const Played first = Play(ScratchDir("r0"), returning, StartScenario(14));
  ASSERT_EQ(first.hints.size(), 1u);
  EXPECT_EQ(first.hints[0].text, "Magic Arrow: turns a foe into something else");
  const Played next = Play(ScratchDir("r1"), returning, StartScenario(15));
  ASSERT_EQ(next.hints.size(), 1u);
  EXPECT_EQ(next.hints[0].text, "Universe Arrow: a random power at every shot");
  EXPECT_TRUE(Play(ScratchDir("r2"), returning, StartScenario(15)).hints.empty());
}

// The moment each line shows (its trace record), the preference file on disk already marks it:
// the ice arrow's line as a run starts, then the knock-down line in the middle of the fight.
class HintsOnDiskTest : public runner_test::SessionTest {};

TEST_F(HintsOnDiskTest, ALinesMarkIsOnDiskTheMomentItShows) {
  std::vector<std::string> shown;  // hint id, then what the file held under its key
  std::string arrowKey;
  BeginLevel(4, 1, [&] {
    engine::Trace::SetSink([&](const engine::OrderedJson& r) {
      if (r.value("kind", "") != "hint") return;
      const auto disk = nlohmann::json::parse(ReadFile(engine::Prefs::path()), nullptr, false);
      const std::string id = r.value("hint", "");
      const std::string key = id == "knock_down" ? FirstTimeHintsLogic::kKnockDownKey : arrowKey;
      shown.push_back(id + "=" + (disk.is_object() ? disk.value(key, std::string("absent")) : "unreadable"));
    });
  });
  ASSERT_FALSE(HasFatalFailure());
  arrowKey = FirstTimeHintsLogic::NewArrowKey(EnumArrowType::Ice);
  auto* level = scene_->Find<LevelFeature>();
  auto* enemies = scene_->Find<EnemyFeature>();
  ASSERT_TRUE(level && enemies);
  app::AutoplayBot bot(*scene_, 1);
  EnemyRefs* walker = nullptr;
  auto walking = [&] {
    if (level->state != EnumLevelState::Running || enemies->stagesList.empty()) return false;
    for (auto& e : enemies->stagesList[static_cast<size_t>(enemies->stage)]->enemies)
      if (e && e->isMove && e->isAlive()) walker = e.get();
    return walker != nullptr;
  };
  ASSERT_TRUE(TickUntil(walking, 60.0f, [&] { bot.Update(); }));
  ASSERT_EQ(shown, (std::vector<std::string>{"new_arrow=1"}));
  // A body hit that knocks the walker down for a while.
  RagdollPartRefs* chest = nullptr;
  for (auto& part : walker->ragdoll->Parts)
    if (part && part->PartType == RagdollPartType::Chest) chest = part.get();
  ASSERT_TRUE(chest);
  enemies->OnArrowKinematicReaction.Raise(walker, chest, glm::vec3(0, 0, 1), true);
  EXPECT_EQ(shown, (std::vector<std::string>{"new_arrow=1", "knock_down=1"}));
}

}  // namespace
