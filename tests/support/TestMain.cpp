#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

// Tests make their scratch folders under <temp>/quiver-tests, named "<suite>.<test>.<what>.<pid>".
// A test that did not fail has its folders removed when it ends; a failed test's stay for a look.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (info.result()->Failed()) return;
    const std::filesystem::path stem = std::filesystem::path(::testing::TempDir()) / "quiver-tests" /
                                       (std::string(info.test_suite_name()) + "." + info.name() + ".");
    const std::string prefix = stem.filename().string();
    const std::string suffix = "." + std::to_string(getpid());
    std::vector<std::filesystem::path> mine;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(stem.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix))
        mine.push_back(it->path());
    }
    for (const auto& dir : mine) std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read log lines through LogCapture; keep the console for warnings and errors only.
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
  return RUN_ALL_TESTS();
}
