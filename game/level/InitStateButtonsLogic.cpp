/*
 * Connects the lobby, complete, fail and play screens' buttons to the steps that start a run or
 * leave it. Leaving follows one pattern: report what happened, change the state to Lobby, then
 * raise OnNextLevelLoad. The state change comes before the load request, so handlers of the
 * request find the state already set to Lobby. ChangeViewsLogic reacts to the state change and
 * swaps the screens, so no handler here touches a view.
 */
#include "game/level/InitStateButtonsLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/CompleteViewRefs.h"
#include "game/level/FailViewRefs.h"
#include "game/level/LobbyViewRefs.h"
#include "game/level/PlayViewRefs.h"

void InitStateButtonsLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  audioFeature = s->Find<AudioFeature>();
}

void InitStateButtonsLogic::OnEnable() {
  if (subscribed_ || !uiFeature) return;
  subscribed_ = true;
  // A missing button is logged by name and the others are still connected. The click handler
  // copies fn, since bind's parameters are gone by the time of a click.
  auto bind = [this](engine::UIButton* button, void (InitStateButtonsLogic::*fn)(), const char* what) {
    if (!button) {
      engine::Log::Error(std::string("UI: the ") + what + " button is missing");
      return;
    }
    button->onClick.Subscribe(this, [this, fn] { (this->*fn)(); });
  };
  LobbyViewRefs* lobby = uiFeature->lobbyView.get();
  CompleteViewRefs* complete = uiFeature->completeView.get();
  FailViewRefs* fail = uiFeature->failView.get();
  PlayViewRefs* play = uiFeature->playView.get();
  bind(lobby ? lobby->StartButton.get() : nullptr, &InitStateButtonsLogic::StartButton, "Start");
  bind(complete ? complete->nextLevelBTN.get() : nullptr, &InitStateButtonsLogic::NextButton, "Next");
  bind(complete ? complete->NoThanksButton.get() : nullptr, &InitStateButtonsLogic::NextButton, "No thanks");
  bind(fail ? fail->retryButton.get() : nullptr, &InitStateButtonsLogic::RetryButton, "Retry");
  bind(play ? play->RestartButton.get() : nullptr, &InitStateButtonsLogic::RestartButton, "Restart");
}

void InitStateButtonsLogic::StartButton() {
  // The record is brought up to date before OnLevelStart and the change to Running, so handlers of
  // either see the new start count and a zero ContinueCount and timeOnLevel.
  StoredData& data = saveAndLoad->data;
  data.dirtyStartLevel = StoredData::Added(data.dirtyStartLevel, 1, 0, StoredData::kMaxCount);
  data.ContinueCount = 0;
  data.timeOnLevel = 0;
  if (uiFeature->OnLevelStart.HasHandlers()) uiFeature->OnLevelStart.Raise();
  levelFeature->ChangeState(EnumLevelState::Running);
}

// Serves both Next and No thanks. The completed level and its money were added on entering
// LevelComplete, so adding them here would count the win twice.
void InitStateButtonsLogic::NextButton() {
  if (audioFeature) audioFeature->PlaySound(EnumSound::NextLevelButton);
  levelFeature->ChangeState(EnumLevelState::Lobby);
  if (levelFeature->OnNextLevelLoad.HasHandlers()) levelFeature->OnNextLevelLoad.Raise();
}

void InitStateButtonsLogic::RetryButton() {
  // The failure is reported here and not on entering LevelFailed; false marks a loss, as true
  // marks a win in ChangeViewsLogic.
  if (uiFeature->OnLevelEnd.HasHandlers()) uiFeature->OnLevelEnd.Raise(false);
  levelFeature->ChangeState(EnumLevelState::Lobby);
  if (levelFeature->OnNextLevelLoad.HasHandlers()) levelFeature->OnNextLevelLoad.Raise();
}

void InitStateButtonsLogic::RestartButton() {
  // A restart has its own event and raises no OnLevelEnd, so it is reported neither as a win nor
  // as a loss.
  if (uiFeature->OnLevelRestart.HasHandlers()) uiFeature->OnLevelRestart.Raise();
  levelFeature->ChangeState(EnumLevelState::Lobby);
  if (levelFeature->OnNextLevelLoad.HasHandlers()) levelFeature->OnNextLevelLoad.Raise();
}
