/*
 * Keeps the sound button's pictures and the game's music in step with the saved SoundOn flag.
 * Waking looks up the audio, save and UI components, draws the current state and then subscribes
 * to the click. Each click writes the flag first, so the redraw and any handler of the raised
 * channel that reads SoundOn see the new value.
 */
#include "game/feedback/AudioOnOffButtonLogic.h"

#include "engine/core/Scene.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/feedback/AudioFeature.h"
#include "game/feedback/IconSwitchRefs.h"

void AudioOnOffButtonLogic::Awake() {
  if (engine::Scene* s = scene()) {
    audioFeature = s->Find<AudioFeature>();
    saveAndLoadData = s->Find<SaveAndLoadDataFeature>();
    uiFeature = s->Find<UIFeature>();
  }
  UpdateAudioState();
  UIFeature* ui = uiFeature.get();
  IconSwitchRefs* icon = ui ? ui->audioIcon.get() : nullptr;
  if (icon && icon->ButtonSwitch) icon->ButtonSwitch->onClick.Subscribe(this, [this] { SwitchState(); });
}

void AudioOnOffButtonLogic::UpdateAudioState() {
  UIFeature* ui = uiFeature.get();
  IconSwitchRefs* icon = ui ? ui->audioIcon.get() : nullptr;
  const SaveAndLoadDataFeature* save = saveAndLoadData.get();
  if (!icon || !save) return;
  const bool on = save->data.SoundOn;
  if (icon->OnImage) icon->OnImage->SetEnabled(on);
  if (icon->OffImage) icon->OffImage->SetEnabled(!on);
  // Reads back the state just set on OnImage, so this has to stay after the SetEnabled calls.
  if (icon->BG) icon->BG->SetColor(icon->OnImage && icon->OnImage->enabled() ? icon->ColorOn : icon->ColorOff);
}

void AudioOnOffButtonLogic::SwitchState() {
  SaveAndLoadDataFeature* save = saveAndLoadData.get();
  if (!save) return;
  save->data.SoundOn = !save->data.SoundOn;
  UpdateAudioState();
  AudioFeature* audio = audioFeature.get();
  if (!audio) return;
  if (save->data.SoundOn) {
    audio->OnMusicOn.Raise(false);
  } else {
    audio->OnMusicOff.Raise();
  }
}
