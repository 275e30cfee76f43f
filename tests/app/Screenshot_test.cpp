// Screenshots of the real game in a window: the lobby (sky above, ground below, the green Start
// button, the level caption drawn) and a level being played by the bot (the lobby gone, the play
// view's restart button in its corner). Under ./test there is a virtual display; without any
// display the window cannot open and the test is skipped.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/RunnerTestSupport.h"

namespace {

using runner_test::RunQuiver;
using runner_test::ScratchDir;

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

bool IsSky(const unsigned char* p) { return p[2] > 180 && p[2] > p[0] + 30; }
bool IsGreenButton(const unsigned char* p) { return p[1] > 150 && p[1] > p[0] + 50 && p[1] > p[2] + 50; }

std::string Shoot(const std::string& name, const std::string& extra, bool& skipped) {
  const auto dir = ScratchDir(name);
  const std::string png = (dir / (name + ".png")).string();
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto r = RunQuiver("--screenshot '" + png + "' " + extra + " --log-level warning --data-dir '" +
                               (dir / "data").string() + "'",
                           dir);
  skipped = r.err.find("no screenshot without a window") != std::string::npos;
  if (skipped) return "";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("screenshot saved"), std::string::npos) << r.out << r.err;
  return png;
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

}  // namespace
