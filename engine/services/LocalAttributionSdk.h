#pragma once
// The attribution SDK of the desktop and the headless runner: nothing leaves the machine. Start
// answers the listener at once with an organic install, the way the real SDK reports a player
// who came from no campaign. Its log lines begin "ATTRIBUTION: " and name neither the key nor
// the app id (only whether they were given).
#include "engine/services/AttributionSdk.h"

namespace engine {

class LocalAttributionSdk final : public AttributionSdk {
 public:
  void SetIsDebug(bool debug) override { debug_ = debug; }
  void InitSDK(const std::string& devKey, const std::string& appId, AttributionListener* listener) override;
  void StartSDK() override;
  bool IsStarted() const override { return started_; }
  void AFLog(const std::string& tag, const std::string& text) override;
  void ForgetListener(AttributionListener* listener) override;

  bool initialised() const { return initialised_; }
  bool debug() const { return debug_; }

 private:
  bool debug_ = false;
  bool initialised_ = false;
  bool started_ = false;
  bool haveKey_ = false;
  AttributionListener* listener_ = nullptr;
};

}  // namespace engine
