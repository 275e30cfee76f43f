#pragma once
// Helpers for runner tests: scratch folders, files, and running the real quiver binary.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace runner_test {

inline std::string QuiverBinary() {
  return std::string(QUIVER_BINARY_DIR) + "/quiver";
}

// A fresh, empty folder per call (and per process: builds may run side by side) under the test's temporary folder.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "quiver-tests" /
      (std::string(info->test_suite_name()) + "." + info->name() + "." + name + "." + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with these arguments (single-quoted for the shell), capturing both streams.
inline ProcessResult RunProgram(const std::string& program, const std::string& args,
                                const std::filesystem::path& scratch) {
  const auto outFile = scratch / "stdout.txt";
  const auto errFile = scratch / "stderr.txt";
  const std::string cmd =
      "'" + program + "' " + args + " >'" + outFile.string() + "' 2>'" + errFile.string() + "' </dev/null";
  const int status = std::system(cmd.c_str());
  ProcessResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  return r;
}

// Runs quiver with these arguments (single-quoted for the shell), capturing both streams.
inline ProcessResult RunQuiver(const std::string& args, const std::filesystem::path& scratch) {
  return RunProgram(QuiverBinary(), args, scratch);
}

// Which developer aids a quiver executable shows with these extra arguments, found by playing
// them headless: the level-jump buttons ("<" and ">") clicked by their paths, and the frame-rate
// label among the overlay's labels. Each is a scenario that passes when the aid is there and
// fails on exactly the missing aid otherwise; anything else is a test failure.
struct DeveloperAidsSeen {
  bool levelJump = false;
  bool frameCounter = false;
};

inline DeveloperAidsSeen SeeDeveloperAids(const std::string& program, const std::string& args,
                                          const std::filesystem::path& scratch) {
  DeveloperAidsSeen seen;
  // Once the level-load view has faded out: ">" builds the next level, "<" the one before again.
  WriteFile(scratch / "jump.json", R"({"steps": [
      {"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10}, {"frames": 40},
      {"click": "NextLevelButton"}, {"frames": 40}, {"click": "PrevLevelButton"}, {"frames": 40}]})");
  const auto trace = scratch / "jump.jsonl";
  ProcessResult r = RunProgram(program,
                               args + " --headless --scenario '" + (scratch / "jump.json").string() + "' --trace '" +
                                   trace.string() + "' --data-dir '" + (scratch / "jump-data").string() + "'",
                               scratch);
  if (r.exitCode == 0) {
    std::vector<std::string> built;
    for (const std::string& line : Lines(ReadFile(trace))) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("kind", "") == "channel" && j.value("channel", "") == "OnGenerateLevel")
        built.push_back(j["args"][0].get<std::string>());
    }
    EXPECT_EQ(built, (std::vector<std::string>{"Level_01", "Level_02", "Level_01"}));
    seen.levelJump = true;
  } else {
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("'NextLevelButton'"), std::string::npos) << r.err;
  }
  WriteFile(scratch / "fps.json", R"j({"steps": [{"frames": 30}, {"expect": {"gui_label": " fps)"}}]})j");
  r = RunProgram(program,
                 args + " --headless --scenario '" + (scratch / "fps.json").string() + "' --data-dir '" +
                     (scratch / "fps-data").string() + "'",
                 scratch);
  if (r.exitCode == 0) {
    seen.frameCounter = true;
  } else {
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no overlay label of the last frame contains"), std::string::npos) << r.err;
  }
  return seen;
}

}  // namespace runner_test
