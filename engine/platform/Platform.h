#pragma once
// Platform services: application pause, resume and quit notifications, the running platform,
// opening a URL, network reachability, the local clock, and the per-user data folder.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Channel.h"

namespace engine {

enum class RuntimePlatform { LinuxPlayer = 0, Android = 1, IPhonePlayer = 2 };

class Platform {
 public:
  // Raised with true when the app goes to the background, false when it comes back.
  static inline Channel<bool> OnApplicationPause{"Platform", "OnApplicationPause"};
  // Raised once when the app quits (window closed, SIGINT/SIGTERM, the runner's quit).
  static inline Channel<> OnApplicationQuit{"Platform", "OnApplicationQuit"};

  static inline RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  static bool IsPhone() { return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer; }
  static const char* PlatformName();

  static void Pause(bool paused);
  // Raises OnApplicationQuit the first time; later calls do nothing.
  static void Quit();
  static bool quitRequested() { return quitRequested_; }

  // Only http and https links are opened; anything else is refused with a log line. The
  // window backend installs the opener (the desktop browser); headless nothing is opened. Either
  // way an "open_url" trace record tells the scheme and whether it was opened; the log line and
  // the record never carry the link itself.
  static bool OpenURL(const std::string& url);
  static inline std::function<void(const std::string&)> urlOpener;
  static inline std::string lastOpenedUrl;

  static inline bool internetReachable = true;

  // Local time in 100-nanosecond ticks since 1 January of year 1.
  static int64_t LocalNowTicks();
  static inline std::function<int64_t()> clockOverride;  // tests and replays
  static constexpr int64_t kTicksPerSecond = 10000000;
  static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

  // The user's data folder (preference store, analytics, logs).
  static void SetDataDir(const std::string& dir);
  static const std::string& dataDir();
  static std::string DefaultDataDir();  // $XDG_DATA_HOME/quiver or ~/.local/share/quiver

  // Clears handlers and flags between tests.
  static void ResetForTests();

 private:
  static inline bool quitRequested_ = false;
  static inline bool paused_ = false;
};

}  // namespace engine
