#pragma once
// The social SDK as the game sees it: initialise (with a completion callback and a callback for
// when the game is hidden or shown by the SDK's own screens), activate the app, log app events
// with parameters. A phone build backs it with the real SDK; the desktop and the headless runner
// install LocalSocialSdk. Until one is installed, a local one is used.
#include <functional>
#include <memory>
#include <string>

#include "engine/services/AnalyticsParams.h"

namespace engine {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // onComplete runs once the SDK is ready (on the main thread); onHide(isGameShown) whenever the
  // SDK hides the game behind its own screen or shows it again.
  virtual void Init(std::function<void()> onComplete, std::function<void(bool isGameShown)> onHide) = 0;
  virtual void ActivateApp() = 0;
  // An app event with no value to sum.
  virtual void LogAppEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual bool IsLoggedIn() const = 0;
  // The app id the SDK was configured with (not a secret: it is part of the app's package).
  virtual std::string AppId() const = 0;

  static SocialSdk& Get();
  static void Install(std::unique_ptr<SocialSdk> sdk);  // null: a fresh local one
};

}  // namespace engine
