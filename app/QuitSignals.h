#pragma once
// Every catchable signal that ends a process (SIGHUP from a closed terminal, SIGINT, SIGQUIT,
// SIGTERM, SIGUSR1) asks the game to quit like a player closing it, so the record is saved once:
// the handler only sets a flag that the frame loop checks. SIGPIPE is ignored while installed, so
// a trace piped into a reader that went away is a failed write, not a death without saving.
namespace app {

class QuitSignals {
 public:
  static void Install();
  static void Uninstall();  // back to the default handlers
  static bool received();
  static void Reset();

  // Installed (with the flag reset) for a runner's whole life, early returns included; a runner
  // started inside another (the window falling back to headless) keeps the outer one's flag.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

}  // namespace app
