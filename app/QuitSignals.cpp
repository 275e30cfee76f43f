/*
 * Turns quit signals into a flag that received() reports, so a loop can leave at a point of its
 * own choosing. Nested scopes share one installation through a counter.
 */
#include "app/QuitSignals.h"

#include <signal.h>

#include <csignal>

namespace app {
namespace {

constexpr int kQuitSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1};

// A handler may portably write an object of this type; volatile makes each check read it afresh.
volatile std::sig_atomic_t g_received = 0;

extern "C" void OnQuitSignal(int signal) {
  g_received = signal;
}

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Blocking calls go on after the handler: the loop sees the flag at its next check.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void QuitSignals::Install() {
  for (int s : kQuitSignals) SetAction(s, OnQuitSignal);
  SetAction(SIGPIPE, SIG_IGN);
}

void QuitSignals::Uninstall() {
  for (int s : kQuitSignals) SetAction(s, SIG_DFL);
  SetAction(SIGPIPE, SIG_DFL);
}

bool QuitSignals::received() {
  return g_received != 0;
}

void QuitSignals::Reset() {
  g_received = 0;
}

namespace {
int g_scopes = 0;
}  // namespace

QuitSignals::Scope::Scope() {
  if (g_scopes++ > 0) return;
  // Reset comes before Install, or a signal arriving between them would be wiped.
  Reset();
  Install();
}

QuitSignals::Scope::~Scope() {
  if (--g_scopes == 0) Uninstall();
}

}  // namespace app
