#pragma once
// The sound switch in the UI (UIFeature.audioIcon): shows the saved flag SoundOn and flips it on a
// click; turning sound on starts the level music, turning it off stops every sound and track.
// The save component must have loaded the record before this component wakes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AudioFeature;
class SaveAndLoadDataFeature;
class UIFeature;

class AudioOnOffButtonLogic : public engine::Component {
  ENGINE_COMPONENT(AudioOnOffButtonLogic)
 public:
  // OnImage enabled when SoundOn, OffImage when not; the background follows OnImage.
  void UpdateAudioState();
  // A click: inverts SoundOn, shows it, raises OnMusicOn(false) or OnMusicOff.
  void SwitchState();

 protected:
  void Awake() override;

 private:
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadData;
  engine::Ref<UIFeature> uiFeature;
};
