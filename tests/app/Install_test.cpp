// `cmake --install` of this build into a fresh prefix gives a playable game: the binary, every
// asset, a menu entry and an icon, and the installed binary plays from its own share/quiver
// folder, started away from the source tree.
#include <sys/stat.h>

#include <cstdlib>

#include "tests/app/RunnerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using runner_test::ReadFile;
using runner_test::RunProgram;
using runner_test::ScratchDir;

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = ScratchDir("install");
    prefix_ = dir_ / "prefix";
    // DESTDIR would put the files somewhere else; a set $QUIVER_ASSETS would hide a binary that
    // cannot find its own.
    const std::string cmd = "env -u DESTDIR '" + std::string(QUIVER_CMAKE_COMMAND) + "' --install '" +
                            QUIVER_BINARY_DIR + "' --prefix '" + prefix_.string() + "' >'" +
                            (dir_ / "install.txt").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir_ / "install.txt");
    ASSERT_EQ(unsetenv("QUIVER_ASSETS"), 0);
    // The installed game runs from a folder outside the source and build trees.
    fs::create_directories(dir_ / "elsewhere");
    fs::current_path(dir_ / "elsewhere");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  std::string installed() const { return (prefix_ / "bin" / "quiver").string(); }

  fs::path dir_, prefix_, previous_;
};

// The value of `key` in the desktop entry's [Desktop Entry] group, or empty.
std::string DesktopValue(const std::string& entry, const std::string& key) {
  std::istringstream in(entry);
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[') inGroup = line == "[Desktop Entry]";
    if (inGroup && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

TEST_F(InstalledGame, HoldsTheBinaryEveryAssetAMenuEntryAndAnIcon) {
  const fs::path bin = prefix_ / "bin" / "quiver";
  struct stat st {};
  ASSERT_EQ(stat(bin.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  int assets = 0;
  for (const auto& e : fs::recursive_directory_iterator(QUIVER_SOURCE_ASSETS)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), QUIVER_SOURCE_ASSETS);
    EXPECT_EQ(ReadFile(prefix_ / "share" / "quiver" / rel), ReadFile(e.path())) << rel;
    ++assets;
  }
  EXPECT_GE(assets, 45);  // the settings, the level collection and 30 levels

  const std::string entry = ReadFile(prefix_ / "share" / "applications" / "quiver.desktop");
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(DesktopValue(entry, "Type"), "Application");
  EXPECT_EQ(DesktopValue(entry, "Name"), "Quiver");
  EXPECT_EQ(DesktopValue(entry, "Exec"), "quiver");  // the installed binary's name, found on the PATH
  EXPECT_EQ(DesktopValue(entry, "Terminal"), "false");
  EXPECT_NE(DesktopValue(entry, "Categories").find("Game;"), std::string::npos);
  // The icon the entry names is in the hicolor theme.
  const std::string icon = DesktopValue(entry, "Icon");
  ASSERT_EQ(icon, "quiver");
  const std::string svg = ReadFile(prefix_ / "share" / "icons" / "hicolor" / "scalable" / "apps" / (icon + ".svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST_F(InstalledGame, PlaysALevelHeadlessFromItsOwnAssets) {
  const auto data = dir_ / "data";
  const auto trace = dir_ / "trace.jsonl";
  const auto r = RunProgram(
      installed(),
      "--headless --autoplay --levels 1 --seed 1 --data-dir '" + data.string() + "' --trace '" + trace.string() + "'",
      dir_);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("level 1: won"), std::string::npos) << r.out;
  const std::string log = ReadFile(data / "quiver.log");
  EXPECT_NE(log.find("APP: assets from " + (prefix_ / "share" / "quiver").string()), std::string::npos) << log;
  EXPECT_EQ(log.find(QUIVER_SOURCE_ASSETS), std::string::npos) << log;
  // Every level was read from the prefix: nothing was missing or refused.
  for (const std::string& line : runner_test::Lines(ReadFile(trace))) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("kind", "") == "log" && j.value("level", "") == "error") ADD_FAILURE() << line;
  }
}

TEST_F(InstalledGame, ShowsNoDeveloperAidsUnlessStartedWithDev) {
  for (const char* args : {"", "--dev"}) {
    SCOPED_TRACE(args);
    const auto scratch = dir_ / (*args ? "dev" : "default");
    fs::create_directories(scratch);
    const auto seen = runner_test::SeeDeveloperAids(installed(), args, scratch);
    EXPECT_EQ(seen.levelJump, *args != 0);
    EXPECT_EQ(seen.frameCounter, *args != 0);
  }
}

}  // namespace
