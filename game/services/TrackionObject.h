#pragma once
// Starts the attribution SDK on its first frame: at once, except on iOS, where it waits (checking
// once a second, scaled game time) for the ad mediation SDK to be initialised first. It is the
// SDK's conversion-data listener when getConversionData is set; each callback goes to the SDK's
// own log under the callback's name.
//
// devKey and appID are build settings (assets/TrackionSettings.json); they are passed to the SDK
// and never logged.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/services/AttributionSdk.h"

class TrackionObject : public engine::Component, public engine::AttributionListener {
  ENGINE_COMPONENT(TrackionObject)
 public:
  std::string devKey;
  std::string appID;
  std::string UWPAppID;  // not used
  bool isDebug = false;
  bool getConversionData = true;
  // Whether the ad mediation SDK has been initialised (the iOS start waits for it); set by the
  // scene. Unset: there is no ad SDK to wait for.
  std::function<bool()> isAdSdkInitialized;

  void InitSDK();
  bool sdkInitialised() const { return initialised_; }

  void onConversionDataSuccess(const std::string& data) override;
  void onConversionDataFail(const std::string& error) override;
  void onAppOpenAttribution(const std::string& data) override;
  void onAppOpenAttributionFailure(const std::string& error) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitForAdSdk();  // scaled game time, once a second
  bool initialised_ = false;
};
