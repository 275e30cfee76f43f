/*
 * Logs each step and answers the listener from inside StartSDK, with a fixed success reply or,
 * when the key or app id was empty, a failure; InitSDK has to come first.
 */
#include "engine/services/LocalAttributionSdk.h"

#include "engine/core/Log.h"

namespace engine {

void LocalAttributionSdk::InitSDK(const std::string& devKey, const std::string& appId, AttributionListener* listener) {
  initialised_ = true;
  haveKey_ = !devKey.empty() && !appId.empty();
  // Borrowed, never deleted here; null means StartSDK answers nobody.
  listener_ = listener;
  Log::Info(std::string("ATTRIBUTION: initialised (developer key and app id ") + (haveKey_ ? "set" : "missing") +
            ", debug " + (debug_ ? "on" : "off") + ", conversion data " + (listener ? "wanted" : "not wanted") + ")");
}

void LocalAttributionSdk::StartSDK() {
  if (!initialised_) {
    Log::Warning("ATTRIBUTION: start before initialisation is ignored");
    return;
  }
  started_ = true;
  Log::Info("ATTRIBUTION: started");
  if (!listener_) return;
  if (haveKey_)
    listener_->onConversionDataSuccess(R"({"af_status":"Organic","is_first_launch":true})");
  else
    listener_->onConversionDataFail("no developer key or app id");
}

void LocalAttributionSdk::AFLog(const std::string& tag, const std::string& text) {
  Log::Info("ATTRIBUTION: " + tag + ": " + text);
}

void LocalAttributionSdk::ForgetListener(AttributionListener* listener) {
  // A call for a listener that has since been replaced leaves the current one in place.
  if (listener_ == listener) listener_ = nullptr;
}

}  // namespace engine
