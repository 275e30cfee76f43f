/*
 * Checks at each level end whether the rating prompt may open, and turns the player's clicks on it
 * into a saved outcome and a report. Awake looks up the features that OnEnable then subscribes to,
 * so Awake has to run first. A star click stores PlayerRating and unlocks OK; OK and close both
 * finish in RateUsClose, which updates the saved count and time that the next TryShowRateUs reads.
 */
#include "game/services/RateUsShowLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/core/RateUsFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/services/RateUsViewRefs.h"

void RateUsShowLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  rateUsFeature = s->Find<RateUsFeature>();
}

void RateUsShowLogic::OnEnable() {
  // The flag limits the subscriptions to one pass, however often the component is enabled.
  if (subscribed_ || !uiFeature) return;
  subscribed_ = true;
  uiFeature->OnLevelEnd.Subscribe(this, [this](bool isLevelWin) { TryShowRateUs(isLevelWin); });
  RateUsViewRefs* view = uiFeature->rateUsView.get();
  if (!view) {
    engine::Log::Error("UI: the rate-us view is missing");
    return;
  }
  if (view->BtnClose) view->BtnClose->onClick.Subscribe(this, [this] { OnBtnCloseClicked(); });
  if (view->BtnOk) view->BtnOk->onClick.Subscribe(this, [this] { OnBtnOkClicked(); });
  for (const engine::Ref<RateUsBtnRefs>& star : view->BtnStars) {
    RateUsBtnRefs* refs = star.get();
    if (!refs || !refs->Btn) continue;
    // Each handler captures its own reference, so a click passes on the star it was bound for.
    engine::Ref<RateUsBtnRefs> ref(refs);
    refs->Btn->onClick.Subscribe(this, [this, ref] { OnStarClicked(ref.get()); });
  }
}

void RateUsShowLogic::TryShowRateUs(bool isLevelWin) {
  if (!saveAndLoad || !rateUsFeature || !rateUsFeature->Settings) return;
  StoredData& data = saveAndLoad->data;
  if (data.IsGameRated || data.completeLevelsCount < rateUsFeature->Settings->RateUsStartMinShowLevel) return;
  // Negative when the clock was set back: the prompt waits until it passes the saved time again.
  const double elapsedHours = static_cast<double>(engine::Platform::LocalNowTicks() - data.LastRateUsShowTime) /
                              static_cast<double>(kTicksPerHour);
  // Added before the 24-hour check, so levels ended during the wait still count towards the five
  // minutes.
  SessionOnLevelTimer += data.timeOnLevel;
  // An hour is 36,000,000,000 ticks, so an answer 864,000,000,000 ticks ago gives exactly 24.0 and
  // passes.
  if (elapsedHours < 24.0) return;
  // With a count of 0 both conditions are skipped, so the first prompt can follow a level that was
  // not won.
  if (data.RateUsShowCount > 0) {
    if (!isLevelWin) return;
    // The minutes field of the time as h:mm:ss, not the total minutes.
    const int minutesField = SessionOnLevelTimer / 60 % 60;
    if (minutesField < 5) return;
  }
  // After three answers the next opportunity that passes the checks above sets the flag instead of
  // opening the prompt, and later calls stop at the first check.
  if (data.RateUsShowCount >= kMaxShows) {
    data.IsGameRated = true;
    return;
  }
  RateUsViewRefs* view = uiFeature ? uiFeature->rateUsView.get() : nullptr;
  if (!view) return;
  if (view->BtnClose) view->BtnClose->interactable = true;
  // OK stays locked until a star is clicked in this showing.
  if (view->BtnOk) view->BtnOk->interactable = false;
  if (view->View) view->View->Show();
}

void RateUsShowLogic::OnStarClicked(RateUsBtnRefs* btnRefs) {
  RateUsViewRefs* view = uiFeature ? uiFeature->rateUsView.get() : nullptr;
  if (!btnRefs || !view) return;
  PlayerRating = btnRefs->StarCount;
  for (size_t i = 0; i < view->BtnStars.size(); ++i) {
    RateUsBtnRefs* star = view->BtnStars[i].get();
    engine::SceneObject* button = star && star->Btn ? star->Btn->gameObject() : nullptr;
    if (!button || button->childCount() == 0) continue;
    // Goes by position in BtnStars: a rating of 3 fills indexes 0, 1 and 2 and empties the rest.
    button->children().front()->SetActive(static_cast<int>(i) < PlayerRating);
  }
  if (view->BtnOk) view->BtnOk->interactable = true;
}

void RateUsShowLogic::OnBtnOkClicked() {
  if (!saveAndLoad) return;
  saveAndLoad->data.IsGameRated = true;
  if (PlayerRating == 5) {
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of this block.
    const std::string& url = rateUsFeature && rateUsFeature->Settings ? rateUsFeature->Settings->StorePageUrl : "";
    if (url.empty())
      engine::Log::Warning("RATEUS: no store page is set; nothing to open");
    else
      engine::Platform::OpenURL(url);
  }
  RateUsClose(PlayerRating);
}

void RateUsShowLogic::OnBtnCloseClicked() {
  // Reports 0 even if a star was picked, and leaves IsGameRated alone so the prompt can return.
  RateUsClose(0);
}

void RateUsShowLogic::RateUsClose(int UserRate) {
  RateUsViewRefs* view = uiFeature ? uiFeature->rateUsView.get() : nullptr;
  if (view && view->BtnClose) view->BtnClose->interactable = false;
  if (view && view->BtnOk) view->BtnOk->interactable = false;
  if (saveAndLoad) {
    StoredData& data = saveAndLoad->data;
    // Counted before the reason is chosen: a first answer makes 1 and reports "new_player", a
    // second makes 2 and reports "repeat_show".
    data.RateUsShowCount = StoredData::Added(data.RateUsShowCount, 1, 0, StoredData::kMaxCount);
    data.LastRateUsShowTime = engine::Platform::LocalNowTicks();
    const char* reason = data.RateUsShowCount < 2 ? "new_player" : "repeat_show";
    if (rateUsFeature && rateUsFeature->OnRatedUs.HasHandlers()) rateUsFeature->OnRatedUs.Raise(reason, UserRate);
  }
  if (view && view->View) view->View->Hide();
}
