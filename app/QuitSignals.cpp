#include "app/QuitSignals.h"

#include <csignal>

namespace app {
namespace {
volatile std::sig_atomic_t g_received = 0;
extern "C" void OnQuitSignal(int) {
  g_received = 1;
}
}  // namespace

void QuitSignals::Install() {
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
}

void QuitSignals::Uninstall() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool QuitSignals::received() {
  return g_received != 0;
}

void QuitSignals::Reset() {
  g_received = 0;
}

}  // namespace app
