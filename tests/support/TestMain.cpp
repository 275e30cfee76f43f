#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read log lines through LogCapture; keep the console for warnings and errors only.
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  return RUN_ALL_TESTS();
}
