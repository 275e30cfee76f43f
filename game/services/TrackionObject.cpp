/*
 * Start reaches InitSDK either directly or through the polling routine, and InitSDK configures the
 * SDK, hands over the listener and starts it, in that order. The listener callbacks log the raw
 * text.
 */
#include "game/services/TrackionObject.h"

#include "engine/platform/Platform.h"

void TrackionObject::Start() {
  if (engine::Platform::platform == engine::RuntimePlatform::IPhonePlayer)
    StartCoroutine(WaitForAdSdk());
  else
    InitSDK();
}

void TrackionObject::OnDestroy() {
  // InitSDK may have handed the SDK a raw pointer to this object, so it must be withdrawn before
  // the object goes.
  engine::AttributionSdk::Get().ForgetListener(this);
}

engine::Routine TrackionObject::WaitForAdSdk() {
  while (isAdSdkInitialized && !isAdSdkInitialized()) co_await engine::WaitForSeconds(1.0f);
  InitSDK();
}

void TrackionObject::InitSDK() {
  if (initialised_) return;
  // Set before the SDK calls, so a second InitSDK, even from inside them, returns at the guard
  // above.
  initialised_ = true;
  engine::AttributionSdk& sdk = engine::AttributionSdk::Get();
  sdk.SetIsDebug(isDebug);
  sdk.InitSDK(devKey, appID, getConversionData ? this : nullptr);
  sdk.StartSDK();
}

void TrackionObject::onConversionDataSuccess(const std::string& data) {
  engine::AttributionSdk::Get().AFLog("onConversionDataSuccess", data);
  [[maybe_unused]] auto fields = engine::AttributionSdk::CallbackStringToDictionary(data);
}

void TrackionObject::onConversionDataFail(const std::string& error) {
  engine::AttributionSdk::Get().AFLog("onConversionDataFail", error);
}

void TrackionObject::onAppOpenAttribution(const std::string& data) {
  engine::AttributionSdk::Get().AFLog("onAppOpenAttribution", data);
  [[maybe_unused]] auto fields = engine::AttributionSdk::CallbackStringToDictionary(data);
}

void TrackionObject::onAppOpenAttributionFailure(const std::string& error) {
  engine::AttributionSdk::Get().AFLog("onAppOpenAttributionFailure", error);
}
