/*
 * Switches the screens as the run state changes and guards the screen while an advertisement
 * opens. Awake looks up the features, then OnEnable hooks the handlers to the level events and the
 * ad events. Each state change goes through ChangeUIView, which reads the state from LevelFeature
 * and, on a win, also updates the saved record. The level-load screen follows a separate pair of
 * events, spawn start and level spawned, and does not depend on the state.
 */
#include "game/level/ChangeViewsLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/MoneyViewRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/CompleteViewRefs.h"
#include "game/level/FailViewRefs.h"
#include "game/level/LevelLoadViewRefs.h"
#include "game/level/LobbyViewRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/ProgressBarView.h"
#include "game/services/AppEvents.h"

namespace {
// Show and Hide skip a null view, so a screen that is absent from the scene needs no check at the
// places that call them.
void Show(engine::UIView* v) {
  if (v) v->Show();
}
void Hide(engine::UIView* v) {
  if (v) v->Hide();
}
}  // namespace

void ChangeViewsLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  audioFeature = s->Find<AudioFeature>();
}

void ChangeViewsLogic::OnEnable() {
  // OnEnable can run again after a disable; the flag keeps the handlers from being added twice,
  // which would pay the level's money twice on a win.
  if (subscribed_ || !levelFeature) return;
  subscribed_ = true;
  AppEvents::AdsShow.Subscribe(this, [this] { ShowAdClickBlock(); });
  AppEvents::AdsHidden.Subscribe(this, [this] { CloseAdClickBlock(); });
  levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { ShowLevelLoadView(); });
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { HideLevelLoadView(); });
  levelFeature->OnStateChanged.Subscribe(this, [this] { ChangeUIView(); });
}

void ChangeViewsLogic::ChangeUIView() {
  if (!uiFeature) return;
  UIFeature& ui = *uiFeature;
  // Each pointer ends up null when either the refs object or its view is missing, and Show and
  // Hide then pass over it.
  engine::UIView* lobby = ui.lobbyView ? ui.lobbyView->UIView.get() : nullptr;
  engine::UIView* play = ui.playView ? ui.playView->UIView.get() : nullptr;
  engine::UIView* complete = ui.completeView ? ui.completeView->UIView.get() : nullptr;
  engine::UIView* fail = ui.failView ? ui.failView->View.get() : nullptr;
  engine::UIView* progress = ui.progressBarView ? ui.progressBarView->View.get() : nullptr;
  engine::UIView* money = ui.moneyView ? ui.moneyView->UIView.get() : nullptr;
  switch (levelFeature->state) {
    case EnumLevelState::Lobby:
      Hide(complete);
      Hide(fail);
      Hide(play);
      Hide(progress);
      Show(lobby);
      Show(money);
      break;
    // The complete screen is not touched here because the Lobby case has hidden it before a run
    // starts.
    case EnumLevelState::Running:
      Hide(lobby);
      Hide(money);
      Hide(fail);
      Show(play);
      Show(progress);
      break;
    // The win is booked on entering this state, not on a button tap, so each entry adds one
    // completed level and one payment. OnLevelEnd goes out first: a handler that reads the record
    // during the raise sees the values from before the win.
    case EnumLevelState::LevelComplete: {
      if (audioFeature) audioFeature->PlaySound(EnumSound::WinWindowOpen);
      if (ui.OnLevelEnd.HasHandlers()) ui.OnLevelEnd.Raise(true);
      StoredData& data = saveAndLoad->data;
      data.AddCompletedLevels(1);
      data.AddMoney(levelFeature->MoneyPerLevel);
      Hide(play);
      Hide(progress);
      Show(complete);
      Show(money);
      break;
    }
    // No OnLevelEnd here: a failed run can still be revived, and RetryButton in
    // InitStateButtonsLogic raises it with false.
    case EnumLevelState::LevelFailed:
      Hide(play);
      Hide(progress);
      Show(fail);
      Show(money);
      break;
    case EnumLevelState::None:
      break;
  }
}

void ChangeViewsLogic::ShowLevelLoadView() {
  LevelLoadViewRefs* load = uiFeature ? uiFeature->levelLoadView.get() : nullptr;
  if (!load) {
    engine::Log::Error("UI: the level-load view is missing");
    return;
  }
  // The bar, error text and retry button are reset before the view is shown, so nothing left from
  // an earlier load appears.
  if (load->LoadProgressBar) load->LoadProgressBar->SetFillAmount(0.0f);
  if (load->errorTXT) load->errorTXT->gameObject()->SetActive(false);
  if (load->RetryLoadButton) load->RetryLoadButton->gameObject()->SetActive(false);
  Show(load->View.get());
}

void ChangeViewsLogic::HideLevelLoadView() {
  LevelLoadViewRefs* load = uiFeature ? uiFeature->levelLoadView.get() : nullptr;
  if (load) Hide(load->View.get());
}

void ChangeViewsLogic::ShowAdClickBlock() {
  engine::SceneObject* panel = uiFeature ? uiFeature->AdsClickBlockPanel.get() : nullptr;
  if (!panel) return;
  panel->SetActive(true);
  // The delayed call holds a Ref, not the raw pointer, and checks it again when it fires, since
  // the panel may be gone by then. The timer lifts the block after 1.2 seconds even if AdsHidden
  // has not come.
  engine::Ref<engine::SceneObject> ref(panel);
  DelayedCallUtil::DelayedCall(
      this, kAdClickBlockSeconds,
      [ref] {
        if (engine::SceneObject* p = ref.get()) p->SetActive(false);
      },
      false);
}

void ChangeViewsLogic::CloseAdClickBlock() {
  if (engine::SceneObject* panel = uiFeature ? uiFeature->AdsClickBlockPanel.get() : nullptr) panel->SetActive(false);
}
