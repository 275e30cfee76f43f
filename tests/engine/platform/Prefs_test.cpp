#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
