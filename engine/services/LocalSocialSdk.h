#pragma once
// The social SDK of the desktop and the headless runner: nobody is logged in, nothing is sent
// anywhere. Init completes at once; every app event becomes an info line of the log
// ("SOCIAL: app event level_start, 11 parameters") so the mirror can be followed.
#include "engine/services/SocialSdk.h"

namespace engine {

class LocalSocialSdk final : public SocialSdk {
 public:
  explicit LocalSocialSdk(std::string appId = "local") : appId_(std::move(appId)) {}

  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onComplete, std::function<void(bool isGameShown)> onHide) override;
  void ActivateApp() override;
  void LogAppEvent(const std::string& name, const AnalyticsParams& params) override;
  bool IsLoggedIn() const override { return false; }
  std::string AppId() const override { return appId_; }

  int appEventsLogged() const { return appEvents_; }
  bool activated() const { return activated_; }

 private:
  std::string appId_;
  bool initialized_ = false;
  bool activated_ = false;
  int appEvents_ = 0;
  std::function<void(bool)> onHide_;
};

}  // namespace engine
