#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quiver-prefs-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "prefs.json").string();
  }
  void TearDown() override {
    engine::Prefs::Close();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(PrefsTest, ValuesSurviveReopening) {
  ASSERT_TRUE(engine::Prefs::Open(file_));
  EXPECT_FALSE(engine::Prefs::HasKey("StoredData"));
  engine::Prefs::SetString("StoredData", "{\"a\":1}");
  engine::Prefs::Close();
  ASSERT_TRUE(engine::Prefs::Open(file_));
  EXPECT_TRUE(engine::Prefs::HasKey("StoredData"));
  EXPECT_EQ(engine::Prefs::GetString("StoredData"), "{\"a\":1}");
  EXPECT_EQ(engine::Prefs::GetString("absent", "dflt"), "dflt");
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideNotOverwritten) {
  std::ofstream(file_) << "{ not json";
  engine::LogCapture log;
  EXPECT_FALSE(engine::Prefs::Open(file_));
  EXPECT_FALSE(engine::Prefs::HasKey("StoredData"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file_));
  const std::string aside = file_ + ".unreadable-1";
  ASSERT_TRUE(std::filesystem::exists(aside));
  engine::Prefs::SetString("k", "v");
  std::ifstream in(aside);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "{ not json");
}

// A writer is killed at random moments while it rewrites the store; every time, the file on disk
// must parse and hold one complete value written by the loop.
TEST_F(PrefsTest, KillDuringWriteLoopNeverTearsTheFile) {
  for (int round = 0; round < 12; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::Log::SetConsoleEnabled(false);
      engine::Prefs::Open(file_);
      for (int i = 0;; ++i) {
        std::string v(static_cast<size_t>(1000 + (i % 7) * 3000), static_cast<char>('a' + i % 26));
        engine::Prefs::SetString("StoredData", v);
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + round * 1700));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!std::filesystem::exists(file_)) continue;  // killed before the first rename
    std::ifstream in(file_);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto j = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "torn file in round " << round;
    ASSERT_TRUE(j.contains("StoredData"));
    const std::string v = j["StoredData"];
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.find_first_not_of(v[0]), std::string::npos) << "mixed content in round " << round;
  }
}

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names in the store's folder other than the store itself (temporary files left behind).
std::vector<std::string> OtherFiles(const std::filesystem::path& dir, const std::string& except) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != except) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A symlink planted where saves used to put their temporary file is never followed: its target keeps its content and
// the store ends up a regular file of its own.
TEST_F(PrefsTest, PlantedTemporarySymlinkIsNotFollowed) {
  const auto victim = dir_ / "victim.txt";
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, file_ + ".tmp");
  ASSERT_TRUE(engine::Prefs::Open(file_));
  for (int i = 0; i < 20; ++i) {
    engine::Prefs::SetString("StoredData", "{\"n\":" + std::to_string(i) + "}");
    EXPECT_TRUE(engine::Prefs::Save());
  }
  EXPECT_EQ(ReadText(victim), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(file_));
  EXPECT_EQ(nlohmann::json::parse(ReadText(file_))["StoredData"], "{\"n\":19}");
}

// Two games on one data folder, both saving as fast as they can: no save fails (each has its own
// temporary file), and the store on disk is always one whole write of one of them.
TEST_F(PrefsTest, TwoProcessesSavingIntoOneFolderNeverFail) {
  constexpr int kSaves = 300;
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    pids[p] = ::fork();
    ASSERT_GE(pids[p], 0);
    if (pids[p] == 0) {
      engine::Log::SetConsoleEnabled(false);
      engine::Prefs::Open(file_);
      int failures = 0;
      for (int i = 0; i < kSaves; ++i) {
        engine::Prefs::SetString("StoredData", std::string(static_cast<size_t>(500 + i), static_cast<char>('a' + p)));
        if (!engine::Prefs::Save()) ++failures;
      }
      ::_exit(std::min(failures, 100));
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves failed in one of the two processes";
  }
  const auto j = nlohmann::json::parse(ReadText(file_), nullptr, false);
  ASSERT_TRUE(j.is_object());
  const std::string v = j["StoredData"];
  EXPECT_EQ(v.size(), static_cast<size_t>(500 + kSaves - 1));
  EXPECT_EQ(v.find_first_not_of(v[0]), std::string::npos);
  EXPECT_TRUE(OtherFiles(dir_, "prefs.json").empty());
}

// A game killed between writing its temporary file and the rename leaves the file behind; the
// next start removes it, but never that of a game still running.
TEST_F(PrefsTest, OpenRemovesTemporaryFilesOfGamesThatAreGone) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = "prefs.json.tmp-" + std::to_string(gone) + "-123";
  const std::string live = "prefs.json.tmp-" + std::to_string(::getpid()) + "-456";
  std::ofstream(dir_ / dead) << "{\"half";
  std::ofstream(dir_ / live) << "{\"half";
  std::ofstream(dir_ / "unrelated.tmp-1-1") << "x";
  ASSERT_TRUE(engine::Prefs::Open(file_));
  EXPECT_EQ(OtherFiles(dir_, "prefs.json"), (std::vector<std::string>{live, "unrelated.tmp-1-1"}));
}

// Every change is on disk when it returns, in the JSON library's own text of the store (keys in
// order, indented by two): quotes, backslashes, control characters and other bytes escaped as the
// library escapes them.
TEST_F(PrefsTest, EveryChangeIsOnDiskInTheJsonLibrarysTextOfTheStore) {
  ASSERT_TRUE(engine::Prefs::Open(file_));
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"Hint.KnockDown", "1"},
      {"StoredData", "{\"completeLevelsCount\":3,\"name\":\"a\\\\b\"}"},
      {"ctl", std::string("tab\tline\nfeed\fback\bret\r\x01\x1f\x7f end") + '\0' + "after a nul"},
      {"Hint.NewArrow.3", "1"},
      {"a key with \"quotes\"", ""},
      {"", "empty key"},
      {"utf8", "caf\xc3\xa9 \xe2\x86\x92"},
      {"utf8", "plain again"},
      {"StoredData", std::string(20000, 'x')},
  };
  std::map<std::string, std::string> expected;
  for (const auto& [k, v] : changes) {
    engine::Prefs::SetString(k, v);
    expected[k] = v;
    EXPECT_EQ(ReadText(file_), nlohmann::json(expected).dump(2) + "\n") << "after setting '" << k << "'";
  }
  engine::Prefs::DeleteAll();
  EXPECT_EQ(ReadText(file_), "{}\n");
}

// The store's folder removed under a running game: the next change makes it again.
TEST_F(PrefsTest, AChangeMakesTheFolderAgainWhenItHasGone) {
  const auto nested = dir_ / "gone" / "prefs.json";
  ASSERT_TRUE(engine::Prefs::Open(nested.string()));
  engine::Prefs::SetString("StoredData", "{}");
  std::filesystem::remove_all(dir_ / "gone");
  engine::Prefs::SetString("Hint.KnockDown", "1");
  const auto j = nlohmann::json::parse(ReadText(nested));
  EXPECT_EQ(j["Hint.KnockDown"], "1");
  EXPECT_EQ(j["StoredData"], "{}");
}

TEST(PlatformTest, QuitIsRaisedOnceAndUrlsAreLimitedToTheWeb) {
  engine::Platform::ResetForTests();
  int quits = 0;
  engine::Platform::OnApplicationQuit.Subscribe([&quits] { ++quits; });
  engine::Platform::Quit();
  engine::Platform::Quit();
  EXPECT_EQ(quits, 1);
  std::string opened;
  engine::Platform::urlOpener = [&opened](const std::string& u) { opened = u; };
  EXPECT_TRUE(engine::Platform::OpenURL("https://example.invalid/store"));
  EXPECT_EQ(opened, "https://example.invalid/store");
  EXPECT_FALSE(engine::Platform::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(engine::Platform::OpenURL("javascript:alert(1)"));
  engine::Platform::ResetForTests();
}

TEST(PlatformTest, LocalClockCountsTicksSinceYearOne) {
  engine::Platform::ResetForTests();
  const int64_t ticks = engine::Platform::LocalNowTicks();
  // 2020-01-01 is 637134336000000000 ticks; the clock must be later than that and in 100 ns units.
  EXPECT_GT(ticks, 637134336000000000LL);
  EXPECT_LT(ticks, 637134336000000000LL + 100LL * 365 * 24 * 3600 * engine::Platform::kTicksPerSecond);
}

}  // namespace
