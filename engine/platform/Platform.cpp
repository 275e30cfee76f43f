/*
 * Holds process-wide platform state in static members that backends and tests fill in. Pause and
 * quit requests are stored and then raised on their channels, links pass a scheme check before
 * reaching the installed opener, and the clock can be replaced by an override. The data folder is
 * worked out on first use unless one was set earlier.
 */
#include "engine/platform/Platform.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
std::string& DataDirRef() {
  static std::string dir;
  return dir;
}
}  // namespace

const char* Platform::PlatformName() {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
  }
  return "LinuxPlayer";
}

void Platform::Pause(bool paused) {
  paused_ = paused;
  OnApplicationPause.Raise(paused);
}

void Platform::Quit() {
  if (quitRequested_) return;
  // Set before raising, so a handler that calls Quit() again returns at once instead of recursing.
  quitRequested_ = true;
  OnApplicationQuit.Raise();
}

bool Platform::OpenURL(const std::string& url) {
  // Links may carry private parts (a store page with the app's identifiers, a campaign token):
  // neither the log nor the trace shows them, only the scheme and what became of the request.
  const bool https = url.rfind("https://", 0) == 0;
  const bool web = https || url.rfind("http://", 0) == 0;
  if (!web) {
    Log::Warning("PLATFORM: refused to open a link that is not http or https");
    if (Trace::enabled()) Trace::Emit("open_url", OrderedJson{{"scheme", "other"}, {"opened", false}});
    return false;
  }
  lastOpenedUrl = url;
  const bool opened = static_cast<bool>(urlOpener);
  Log::Info(std::string("PLATFORM: ") + (opened ? "opening an " : "not opening (no browser here) an ") +
            (https ? "https" : "http") + " link");
  if (Trace::enabled()) Trace::Emit("open_url", OrderedJson{{"scheme", https ? "https" : "http"}, {"opened", opened}});
  if (urlOpener) urlOpener(url);
  return true;
}

int64_t Platform::LocalNowTicks() {
  if (clockOverride) return clockOverride();
  using namespace std::chrono;
  const auto now = system_clock::now();
  // One tick is 100 ns, so a second of 1,000,000,000 ns becomes 10,000,000 ticks.
  const int64_t unix100ns = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is seconds east of UTC, daylight saving included: two hours ahead is 7200 s, or
  // 72,000,000,000 ticks.
  const int64_t offset = static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
  return kUnixEpochTicks + unix100ns + offset;
}

void Platform::SetDataDir(const std::string& dir) {
  DataDirRef() = dir;
}

const std::string& Platform::dataDir() {
  // The default is stored on the first read, so later environment changes have no effect; setting
  // an empty folder makes the next read work it out again.
  if (DataDirRef().empty()) DataDirRef() = DefaultDataDir();
  return DataDirRef();
}

std::string Platform::DefaultDataDir() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quiver";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quiver";
  return "./quiver-data";
}

void Platform::ResetForTests() {
  OnApplicationPause.Clear();
  OnApplicationQuit.Clear();
  quitRequested_ = false;
  paused_ = false;
  platform = RuntimePlatform::LinuxPlayer;
  urlOpener = nullptr;
  lastOpenedUrl.clear();
  internetReachable = true;
  clockOverride = nullptr;
}

}  // namespace engine
