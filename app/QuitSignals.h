#pragma once
// SIGINT and SIGTERM ask the game to quit like a player closing it (the record is saved): the
// handler only sets a flag that the frame loop checks.
namespace app {

class QuitSignals {
 public:
  static void Install();
  static void Uninstall();  // back to the default handlers
  static bool received();
  static void Reset();
};

}  // namespace app
