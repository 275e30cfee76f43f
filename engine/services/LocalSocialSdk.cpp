/*
 * Completes initialisation synchronously and reduces app events to a counter and a log line.
 */
#include "engine/services/LocalSocialSdk.h"

#include "engine/core/Log.h"

namespace engine {

void LocalSocialSdk::Init(std::function<void()> onComplete, std::function<void(bool isGameShown)> onHide) {
  onHide_ = std::move(onHide);
  initialized_ = true;
  // initialized_ is already true here, so the callback sees a ready SDK.
  if (onComplete) onComplete();
}

void LocalSocialSdk::ActivateApp() {
  activated_ = true;
}

void LocalSocialSdk::LogAppEvent(const std::string& name, const AnalyticsParams& params) {
  ++appEvents_;
  Log::Info("SOCIAL: app event " + name + ", " + std::to_string(params.size()) + " parameters");
}

}  // namespace engine
