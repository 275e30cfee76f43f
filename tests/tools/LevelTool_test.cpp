// The level tool as a designer runs it: collection keys the game would refuse are refused, and
// levels beyond what a frame can carry fail.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the built leveltool as a child process and judges it only by its exit code and printed
// text. SetUp gives each test a fresh folder with a small assets tree, the test writes its broken
// input there, and LevelTool() returns the outcome. The expected substrings are wording from the
// reports, so a changed message has to be changed here too.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

ToolRun LevelTool(const std::string& args) {
  // stderr joins the pipe because the tool reports an unreadable collection there. The shell
  // splits args at spaces, so the paths in it must hold none.
  const std::string command = std::string(QUIVER_BINARY_DIR) + "/leveltool " + args + " 2>&1";
  ToolRun run;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return run;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
  const int status = ::pclose(p);
  // pclose returns a wait status, from which WEXITSTATUS takes the code. An end by signal gives
  // -1, like a failed popen, so neither matches an expected code.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class LevelToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quiver-leveltool-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "assets" / "Levels");
    fs::copy_file(fs::path(QUIVER_SOURCE_ASSETS) / "Levels" / "Level_01.json", dir_ / "assets/Levels/Level_01.json");
    // A level file outside the assets folder that a "../" key would reach.
    fs::copy_file(fs::path(QUIVER_SOURCE_ASSETS) / "Levels" / "Level_02.json", dir_ / "outside.json");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  fs::path dir_;
};

TEST_F(LevelToolTest, CollectionKeysTheGameWouldRefuseAreRefused) {
  // From assets/Levels the second key climbs to outside.json, a real level, so the failure comes
  // from the key and not from a missing file.
  Write("assets/LevelCollection.json", R"({"Folder": "Levels", "Levels": ["Level_01", "../../outside"]})");
  const ToolRun run = LevelTool("--assets " + (dir_ / "assets").string());
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("Levels/Level_01: OK"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ERROR   Levels/../../outside: refused key"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 levels checked: 1 failed"), std::string::npos) << run.out;

  Write("assets/LevelCollection.json", R"({"Folder": "/etc", "Levels": ["hostname"]})");
  const ToolRun absolute = LevelTool("--assets " + (dir_ / "assets").string());
  EXPECT_EQ(absolute.exitCode, 1);
  EXPECT_NE(absolute.out.find("refused key"), std::string::npos) << absolute.out;

  // 1e400 is beyond a double (about 1.8e308), so the whole collection is unreadable: exit code 2,
  // although Level_01 itself is fine.
  Write("assets/LevelCollection.json", R"({"Levels": ["Level_01"], "CountLevelSkipAfterLoop": 1e400})");
  const ToolRun broken = LevelTool("--assets " + (dir_ / "assets").string());
  EXPECT_EQ(broken.exitCode, 2) << broken.out;
  EXPECT_NE(broken.out.find("cannot be read as a level collection"), std::string::npos) << broken.out;
}

TEST_F(LevelToolTest, LevelsWithNumbersNoFrameCanCarryFail) {
  std::string level;
  {
    std::ifstream in(dir_ / "assets/Levels/Level_01.json");
    level.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The first enemy camp's first object, pushed far away, and a scenery piece scaled up.
  const size_t camp = level.find("\"EnemiesCamps\"");
  // A search starting at npos finds nothing, so the assertion on x also covers a missing camp or
  // prefab list.
  const size_t x = level.find("\"LocalPositionX\"", level.find("\"Prefabs\"", camp));
  ASSERT_NE(x, std::string::npos);
  std::string far = level;
  // Replaces from the key's quote up to the comma or brace after the value, which keeps the JSON
  // well formed. 1e300 fits a double but not a float (about 3.4e38); the 1e30 below does fit a
  // float, so it has to fail on the scale check instead.
  far.replace(x, far.find_first_of(",}", x) - x, "\"LocalPositionX\": 1e300");
  Write("far.json", far);
  std::string scaled = level;
  const size_t s = scaled.find("\"LocalScaleX\"");
  ASSERT_NE(s, std::string::npos);
  scaled.replace(s, scaled.find_first_of(",}", s) - s, "\"LocalScaleX\": 1e30");
  Write("scaled.json", scaled);

  const ToolRun run = LevelTool((dir_ / "far.json").string() + " " + (dir_ / "scaled.json").string());
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("should be a number a float can hold"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("scale ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 levels checked: 2 failed"), std::string::npos) << run.out;
}

}  // namespace
