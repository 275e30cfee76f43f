// Every shipped level builds in the real game, through the headless runner, without an error or a
// level-data warning, and the level choice goes on from the sixth level once all are done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/app/RunnerTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Key(int n) {
  std::ostringstream ss;
  ss << "Level_" << (n < 10 ? "0" : "") << n;
  return ss.str();
}

}  // namespace

TEST(ShippedLevelsInGame, EveryLevelBuildsCleanlyInPlayOrderThenLoopsFromTheSixth) {
  const fs::path dir = runner_test::ScratchDir("levels");  // per process: parallel runs do not meet

  // The developer panel's next-level button (--dev: in any build) counts one more win and builds
  // the next level.
  const int jumps = 32;
  nlohmann::json steps = nlohmann::json::array();
  // 40 frames each: the level-load view covers the panel until it has faded out.
  steps.push_back({{"until", {{"channel", "LevelFeature.OnLevelSpawn"}}}, {"timeout", 10}});
  steps.push_back({{"frames", 40}});
  for (int i = 0; i < jumps; ++i) {
    steps.push_back({{"click", "NextLevelButton"}});
    steps.push_back({{"frames", 40}});
  }
  std::ofstream(dir / "scenario.json") << nlohmann::json{{"steps", steps}}.dump();
  const std::string cmd = std::string(QUIVER_BINARY_DIR) + "/quiver --headless --dev --log-level off --data-dir " +
                          (dir / "data").string() + " --scenario " + (dir / "scenario.json").string() + " --trace " +
                          (dir / "trace.jsonl").string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  std::vector<std::string> built;
  int spawns = 0;
  std::ifstream in(dir / "trace.jsonl");
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string kind = j.value("kind", "");
    if (kind == "channel" && j.value("channel", "") == "OnGenerateLevel")
      built.push_back(j["args"][0].get<std::string>());
    if (kind == "channel" && j.value("channel", "") == "OnLevelSpawn") ++spawns;
    // Any error, and any warning about level data (other modules' warnings are theirs to test).
    const std::string level = j.value("level", ""), message = j.value("message", "");
    const bool levelData =
        message.rfind("LEVEL:", 0) == 0 || message.rfind("JSON:", 0) == 0 || message.rfind("ASSETS:", 0) == 0;
    if (kind == "log" && (level == "error" || (level == "warning" && levelData))) ADD_FAILURE() << message;
  }
  std::vector<std::string> expected;
  for (int n = 1; n <= 30; ++n) expected.push_back(Key(n));
  expected.push_back(Key(6));  // every level done: on from the sixth
  expected.push_back(Key(7));
  expected.push_back(Key(8));
  EXPECT_EQ(built, expected);
  EXPECT_EQ(spawns, jumps + 1);
  fs::remove_all(dir);
}
