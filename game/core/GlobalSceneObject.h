#pragma once
// Creator of the persistent services from their templates (asset keys). Waking does nothing: the
// scene assembly places the services itself, so nothing calls CreateGlobalObjects in the game; it
// is there for a start-up that prefers to make them from templates.
#include <string>

#include "engine/core/Component.h"

class GlobalSceneObject : public engine::Component {
  ENGINE_COMPONENT(GlobalSceneObject)
 public:
  std::string saveAndLoad = "SaveAndLoadDataFeature";  // template with a SaveAndLoadDataFeature
  std::string analyticsFeature = "AnalyticsFeature";
  std::string audioFeature = "AudioFeature";
  std::string sociumInit = "SociumInit";          // social SDK starter
  std::string trackionObject = "TrackionObject";  // attribution SDK starter

  // Creates, as children of this object: the save component (and loads the record at once), then
  // the analytics hub, the audio service, the social and the attribution starters. A template that
  // is not registered is an error line and is skipped.
  void CreateGlobalObjects();

 protected:
  void Awake() override {}
};
