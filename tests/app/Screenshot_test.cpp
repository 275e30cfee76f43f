// Screenshots of the real game in a window: the lobby (sky above, ground below, the green Start
// button, the level caption drawn), a level being played by the bot (the lobby gone, the play
// view's restart button in its corner) and the same reached by a scenario that clicks Start; a
// scenario that fails or quits before the picture is due saves none. Under ./test there is a virtual display; without
// any display the window cannot open and the test is skipped.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/RunnerTestSupport.h"

namespace {

using runner_test::RunQuiver;
using runner_test::ScratchDir;
using runner_test::WriteFile;

struct Picture {
  int w = 0, h = 0;
  unsigned char* px = nullptr;
  explicit Picture(const std::string& path) {
    int n = 0;
    px = stbi_load(path.c_str(), &w, &h, &n, 3);
  }
  ~Picture() {
    if (px) stbi_image_free(px);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  // (x, y) as fractions of the width and height, from the top left.
  const unsigned char* At(float fx, float fy) const {
    const int x = std::min(w - 1, static_cast<int>(fx * static_cast<float>(w)));
    const int y = std::min(h - 1, static_cast<int>(fy * static_cast<float>(h)));
    return px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
  }
  int CountNearWhite(float y0, float y1) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(h)); y < static_cast<int>(y1 * static_cast<float>(h)); ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++n;
      }
    return n;
  }
};

bool IsSky(const unsigned char* p) {
  return p[2] > 180 && p[2] > p[0] + 30;
}
bool IsGreenButton(const unsigned char* p) {
  return p[1] > 150 && p[1] > p[0] + 50 && p[1] > p[2] + 50;
}

struct Shot {
  bool skipped = false;
  std::string png;
  runner_test::ProcessResult run;
};

// `scenario` (JSON text) is played when not empty.
Shot TryShoot(const std::string& name, const std::string& extra, const std::string& scenario = "") {
  const auto dir = ScratchDir(name);
  Shot shot;
  shot.png = (dir / (name + ".png")).string();
  std::string args = "--screenshot '" + shot.png + "' " + extra;
  if (!scenario.empty()) {
    WriteFile(dir / "scenario.json", scenario);
    args += " --scenario '" + (dir / "scenario.json").string() + "'";
  }
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  shot.run = RunQuiver(args + " --log-level warning --data-dir '" + (dir / "data").string() + "'", dir);
  shot.skipped = shot.run.err.find("no screenshot without a window") != std::string::npos;
  return shot;
}

std::string Shoot(const std::string& name, const std::string& extra, bool& skipped, const std::string& scenario = "") {
  const Shot shot = TryShoot(name, extra, scenario);
  skipped = shot.skipped;
  if (skipped) return "";
  EXPECT_EQ(shot.run.exitCode, 0) << shot.run.err;
  EXPECT_NE(shot.run.out.find("screenshot saved"), std::string::npos) << shot.run.out << shot.run.err;
  return shot.png;
}

TEST(Screenshot, LobbyShowsSkyGroundStartAndCaption) {
  bool skipped = false;
  const std::string png = Shoot("lobby", "--after 1.5", skipped);
  if (skipped) GTEST_SKIP() << "no window can be opened here";
  Picture pic(png);
  ASSERT_NE(pic.px, nullptr) << png;
  EXPECT_TRUE(IsSky(pic.At(0.5f, 0.3f))) << "sky in the upper part";
  const unsigned char* ground = pic.At(0.05f, 0.7f);
  EXPECT_FALSE(IsSky(ground)) << "ground (grass or road) in the lower part";
  EXPECT_TRUE(IsGreenButton(pic.At(0.3f, 0.8f))) << "the Start button, left of its caption";
  EXPECT_GT(pic.CountNearWhite(0.19f, 0.26f), 300) << "the level caption is drawn";
}

TEST(Screenshot, APlayedLevelShowsThePlayViewInsteadOfTheLobby) {
  bool skipped = false;
  const std::string png = Shoot("running", "--autoplay --after 4", skipped);
  if (skipped) GTEST_SKIP() << "no window can be opened here";
  Picture pic(png);
  ASSERT_NE(pic.px, nullptr) << png;
  EXPECT_TRUE(IsSky(pic.At(0.5f, 0.3f)));
  EXPECT_FALSE(IsGreenButton(pic.At(0.3f, 0.8f))) << "the lobby's Start button is gone";
  const unsigned char* restart = pic.At(0.115f, 0.07f);
  EXPECT_LT(restart[2], 140) << "the dark round restart button sits in the top left corner";
}

TEST(Screenshot, AScenarioPlaysInTheWindowUntilThePicture) {
  // The scenario is over after about a second; the game goes on until the picture is due.
  bool skipped = false;
  const std::string png = Shoot("scenario", "--after 2.5", skipped, R"({"steps": [
      {"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10},
      {"click": "lobbyView.StartButton"},
      {"until": {"state": "Running"}, "timeout": 5},
      {"wait": 0.5}]})");
  if (skipped) GTEST_SKIP() << "no window can be opened here";
  Picture pic(png);
  ASSERT_NE(pic.px, nullptr) << png;
  EXPECT_TRUE(IsSky(pic.At(0.5f, 0.3f)));
  EXPECT_FALSE(IsGreenButton(pic.At(0.3f, 0.8f))) << "Start was clicked: the lobby is gone";
  EXPECT_LT(pic.At(0.115f, 0.07f)[2], 140) << "the play view's restart button";
  EXPECT_EQ(pic.CountNearWhite(0.19f, 0.26f), 0) << "no level caption over the play view";
}

TEST(Screenshot, AScenarioThatFailsOrEndsEarlySavesNoPicture) {
  struct Case {
    const char* name;
    const char* scenario;
    const char* message;
  };
  const Case cases[] = {
      {"unmet", R"({"steps": [{"frames": 2}, {"expect": {"state": "Running"}}]})", "step 1"},
      {"quit", R"({"steps": [{"frames": 2}, {"quit": true}]})", "before the screenshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot shot = TryShoot(c.name, "--after 2", c.scenario);
    if (shot.skipped) GTEST_SKIP() << "no window can be opened here";
    EXPECT_EQ(shot.run.exitCode, 1) << shot.run.out << shot.run.err;
    EXPECT_NE(shot.run.err.find(c.message), std::string::npos) << shot.run.err;
    EXPECT_FALSE(std::filesystem::exists(shot.png));
    EXPECT_NE(shot.run.out.find("progress saved"), std::string::npos) << "the game still quits as a player would";
  }
}

}  // namespace
