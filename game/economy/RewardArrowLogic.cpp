/*
 * Runs the legendary arrow offer, where a strip of icons rolls past an aim and the player's shot
 * picks one. At level spawn TryActivateView may open the window; a Yes tap stops the strip, and
 * when the arrow lands the strip's position decides which ad is requested. OnGetRewardArrow then
 * turns the window into a display of the won arrow, while OnSkipRewardArrow starts the roll
 * afresh. isRolle is true while a shot can be taken, and isActive while the window is open, which
 * the auto-hide checks.
 */
#include "game/economy/RewardArrowLogic.h"

#include <algorithm>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "game/core/AdsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/RewardArrowViewRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/services/AppEvents.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace {

// Where the flying arrow starts, from the aim (screen pixels), and its timings (scaled time).
constexpr glm::vec3 kArrowStartOffset{500.0f, 500.0f, 0.0f};
// Fade and flight start together, so the arrow is fully visible for the last 0.5 s of its way.
constexpr float kArrowFadeSeconds = 0.2f;
constexpr float kArrowFlightSeconds = 0.7f;
constexpr float kAutoHideSeconds = 7.0f;  // a won arrow left on screen closes the offer

void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void SetActive(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

// The offer shown or hidden: through its view's animation where it has one.
void SetShown(RewardArrowViewRefs& view, bool shown) {
  if (!view.UIView)
    view.gameObject()->SetActive(shown);
  else if (shown)
    view.UIView->Show();
  else
    view.UIView->Hide();
}

// The arrow of a template key, or null when the key names no arrow template.
ArrowRefs* ArrowOfTemplate(const std::string& key) {
  engine::SceneObject* t = engine::Assets::GetTemplate(key);
  return t ? t->GetComponent<ArrowRefs>() : nullptr;
}

}  // namespace

// Maps the strip's offset to the arrow under the aim. Over a roll from 0 to 630 each kind gets
// 210: Demonic from 105, Holy from 315, and Dragon in two halves at the ends, where the roll wraps
// round. An offset of 400 gives Holy, and exactly 105 already gives Demonic. The bounds are tied
// to the roll distance, so change them together.
EnumArrowType RewardArrowLogic::ArrowAt(float stripX) {
  if (stripX < 105.0f) return EnumArrowType::Dragon;
  if (stripX < 315.0f) return EnumArrowType::Demonic;
  if (stripX < 525.0f) return EnumArrowType::Holy;
  return EnumArrowType::Dragon;
}

bool RewardArrowLogic::IsOfferLevel(int completeLevels) {
  if (std::find(showLevels.begin(), showLevels.end(), completeLevels) != showLevels.end()) return true;
  // After the last listed level an offer comes at every multiple of four: if the list ends at 10,
  // at 12, 16 and 20. Reading back() requires showLevels to hold at least one entry.
  return completeLevels > showLevels.back() && completeLevels % 4 == 0;
}

void RewardArrowLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  adsFeature = s->Find<AdsFeature>();
  audioFeature = s->Find<AudioFeature>();
  levelFeature = s->Find<LevelFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  tutorialFeature = s->Find<TutorialFeature>();
}

void RewardArrowLogic::OnEnable() {
  // Keeps a second enable from doubling the handlers, which would run each button's action twice.
  if (subscribed_ || !uiFeature) return;
  subscribed_ = true;
  if (RewardArrowViewRefs* view = View()) {
    if (view->YesArea) view->YesArea->onClick.Subscribe(this, [this] { TryToUpgradeArrow(); });
    if (view->BtnYes) view->BtnYes->onClick.Subscribe(this, [this] { TryToUpgradeArrow(); });
    // No only closes the window and leaves the level waiting, while Close, shown with a won arrow,
    // also starts the level.
    if (view->BtnNo) view->BtnNo->onClick.Subscribe(this, [this] { HideArrowUpgradeView(); });
    if (view->BtnClose) view->BtnClose->onClick.Subscribe(this, [this] { HideViewAndStartLevel(); });
  }
  uiFeature->OnGetRewardArrow.Subscribe(this, [this](EnumArrowType t) { ShowGetRewardArrow(t); });
  // The shot has already stopped the strip and cleared isRolle, so the window is reset completely;
  // otherwise further Yes taps would be ignored.
  uiFeature->OnSkipRewardArrow.Subscribe(this, [this] { ShowRewardArrowView(); });
  if (arrowFeature) arrowFeature->OnArrowSettingsLoaded.Subscribe(this, [this] { SetIcons(); });
  if (levelFeature) {
    levelFeature->OnLevelSpawn.Subscribe(this, [this] { TryActivateView(); });
    // The timed routines and delayed calls (the won arrow's auto-hide) end with the level.
    levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
  }
}

RewardArrowViewRefs* RewardArrowLogic::View() const {
  return uiFeature ? uiFeature->rewardArrowView.get() : nullptr;
}

// Looks only among the rewarded arrows, by kind, and returns the first match from the shared
// templates. Null means no settings or no such arrow.
ArrowRefs* RewardArrowLogic::RewardArrow(EnumArrowType type) const {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st) return nullptr;
  for (const std::string& key : st->RewardedArrowPrefabs) {
    ArrowRefs* refs = ArrowOfTemplate(key);
    if (refs && refs->Type == type) return refs;
  }
  return nullptr;
}

// Fills the strip's icons by repeating the first three rewarded arrows. ArrowAt does not read this
// list, so reordering the settings changes the pictures on the strip but not which kind a given
// offset grants.
void RewardArrowLogic::SetIcons() {
  RewardArrowViewRefs* view = View();
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!view || !st) return;
  std::vector<ArrowRefs*> arrows;
  for (size_t i = 0; i < std::min<size_t>(3, st->RewardedArrowPrefabs.size()); ++i) {
    ArrowRefs* refs = ArrowOfTemplate(st->RewardedArrowPrefabs[i]);
    if (!refs) {
      engine::Log::Error("ECONOMY: ArrowSettings.RewardedArrowPrefabs[" + std::to_string(i) + "] '" +
                         st->RewardedArrowPrefabs[i] + "' is not an arrow template; its strip icons stay empty");
    }
    // Pushed even when null, so that later arrows keep their index and their place on the strip.
    arrows.push_back(refs);
  }
  if (arrows.size() < 3)
    engine::Log::Error("ECONOMY: ArrowSettings.RewardedArrowPrefabs lists " + std::to_string(arrows.size()) +
                       " arrows; the legendary strip shows three");
  for (size_t i = 0; i < view->Icons.size(); ++i) {
    engine::UIImage* icon = view->Icons[i].get();
    // A short list falls back to its first arrow: with two arrows, icons 0 to 5 show 0, 1, 0, 0,
    // 1, 0.
    ArrowRefs* arrow = arrows.empty() ? nullptr : arrows[i % 3 < arrows.size() ? i % 3 : 0];
    if (icon) icon->image = arrow ? arrow->SqrIcon : 0;
  }
}

void RewardArrowLogic::TryActivateView() {
  if (!saveAndLoad || !IsOfferLevel(saveAndLoad->data.completeLevelsCount)) return;
  // A lesson level is played with the arrows it teaches: a legendary arrow would hide their buttons
  // and the step would wait for a choice the player cannot make.
  if (TutorialFeature* tutorial = tutorialFeature.get();
      tutorial && tutorial->StepSlotAt(saveAndLoad->data.completeLevelsCount) >= 0)
    return;
  ShowRewardArrowView();
}

// Returns the window to its state before a shot, undoing what ShowGetRewardArrow switched on or
// off. It has to cover every element changed there, since the same view is used again for the next
// offer.
void RewardArrowLogic::ResetWindowToDefaultView() {
  isRolle = true;
  isActive = true;
  RewardArrowViewRefs* view = View();
  if (!view) return;
  if (view->ArrowName) view->ArrowName->SetText("<color=#FFEC1A>Legendary</color> Arrow!");
  if (view->YesArea) {
    view->YesArea->interactable = true;
    SetActive(view->YesArea.get(), true);
  }
  SetActive(view->BtnYes.get(), true);
  SetActive(view->BtnNo.get(), true);
  SetActive(view->ChooseText.get(), true);
  SetActive(view->BtnClose.get(), false);
  SetActive(view->ArrowIcon.get(), false);
  for (auto& d : view->ArrowDescription) SetActive(d.get(), false);
  SetActive(view->Aim.get(), true);
  if (engine::UIRect* strip = view->IconsParent.get()) {
    strip->gameObject()->SetActive(true);
    // Killed before the strip is moved, or a roll still running would carry it away from 0 again.
    engine::Tweens::Kill(&strip->transform());
    strip->transform().SetLocalPosition(glm::vec3(0.0f));
  }
  if (engine::UIImage* arrow = view->ShootArrow.get()) {
    // The fade runs on the image and the flight on its transform, so each has to be stopped
    // separately.
    engine::Tweens::Kill(arrow);
    engine::Tweens::Kill(&arrow->transform());
    // White with zero alpha: the shot's fade brings back only the alpha, so the colour that
    // ShowGetRewardArrow sets to black must be restored here.
    arrow->SetColor(glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
  }
}

void RewardArrowLogic::RoolleRight() {
  RewardArrowViewRefs* view = View();
  engine::UIRect* strip = view ? view->IconsParent.get() : nullptr;
  if (!strip) return;
  // From where the strip stands (0 after a reset) to 630, then back to the start and on again,
  // until the shot or No thanks kills the tween (which is when rolling stops): one tween for the
  // whole roll, so a rolling strip costs nothing per cycle.
  engine::Tweens::LocalMove(strip->transform(), glm::vec3(kRollDistance, 0.0f, 0.0f), kRollSeconds)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
}

// Stops the roll without moving the strip, because ArrowLanded reads the choice from where it
// stands.
void RewardArrowLogic::StopStrip() {
  RewardArrowViewRefs* view = View();
  if (engine::UIRect* strip = view ? view->IconsParent.get() : nullptr) engine::Tweens::Kill(&strip->transform());
}

void RewardArrowLogic::TryToUpgradeArrow() {
  // No ad to pay with: the strip keeps rolling.
  if (!adsFeature || !adsFeature->isRewardReady) return;
  // This and the next line let one shot through per roll: taps during the 0.7 s flight find
  // isRolle false and do nothing.
  if (!isRolle) return;  // the shot is already on its way
  isRolle = false;
  StopStrip();
  RewardArrowViewRefs* view = View();
  engine::SceneObject* aim = view ? view->Aim.get() : nullptr;
  engine::UIImage* arrow = view ? view->ShootArrow.get() : nullptr;
  // Without an aim or an arrow to animate, the shot counts as landed at once, so the ad is still
  // requested.
  if (!aim || !arrow) {
    ArrowLanded();
    return;
  }
  // The aim's position is read once and the arrow starts 500 to the side and 500 up: for an aim at
  // (300, 400), the flight starts at (800, 900).
  const glm::vec3 target = aim->transform().position();
  arrow->transform().SetPosition(target + kArrowStartOffset);
  arrow->DoFade(1.0f, kArrowFadeSeconds);
  // The window's logic may be gone when the flight ends, so the handler looks it up again through
  // a reference.
  const engine::Ref<RewardArrowLogic> self(this);
  engine::Tweens::Move(arrow->transform(), target, kArrowFlightSeconds)
      .SetEase(engine::Ease::Linear)
      .OnComplete([self] {
        if (RewardArrowLogic* logic = self.get()) logic->ArrowLanded();
      });
}

// Turns the strip's resting offset into an ad request. The strip has stood still since the tap, so
// the flight time does not affect the choice; 200, for example, asks for the Demonic placement.
// With no strip the offset is 0, which means Dragon. Nothing is granted here: the outcome comes
// back through OnGetRewardArrow or OnSkipRewardArrow.
void RewardArrowLogic::ArrowLanded() {
  RewardArrowViewRefs* view = View();
  engine::UIRect* strip = view ? view->IconsParent.get() : nullptr;
  const float x = strip ? strip->transform().localPosition().x : 0.0f;
  std::string placement;
  switch (ArrowAt(x)) {
    case EnumArrowType::Holy:
      placement = adsFeature ? adsFeature->HOLY_ARROW : "holy_arrow";
      break;
    case EnumArrowType::Demonic:
      placement = adsFeature ? adsFeature->DEMONIC_ARROW : "demonic_arrow";
      break;
    default:
      placement = adsFeature ? adsFeature->DRAGON_ARROW : "dragon_arrow";
      break;
  }
  if (audioFeature) audioFeature->PlaySound(EnumSound::DefaultDamage);
  // Without a record, the request is reported for level 1.
  AppEvents::ShowRewardedAds.Raise(placement, saveAndLoad ? saveAndLoad->data.LevelNumber() : 1);
}

// Swaps the rolling strip for the won arrow's icon, name and description. It changes only the
// window; the record and the level state are left alone. If no template has the granted kind, an
// error is logged, but the description and the Close button still appear.
void RewardArrowLogic::ShowGetRewardArrow(EnumArrowType type) {
  RewardArrowViewRefs* view = View();
  if (!view) return;
  if (view->YesArea) view->YesArea->interactable = false;
  SetActive(view->BtnYes.get(), false);
  SetActive(view->BtnNo.get(), false);
  SetActive(view->IconsParent.get(), false);
  SetActive(view->Aim.get(), false);
  SetActive(view->ChooseText.get(), false);
  // The landed arrow is made invisible through its colour while its object stays active, so the
  // next reset only needs to set the colour back.
  if (engine::UIImage* arrow = view->ShootArrow.get()) arrow->SetColor(glm::vec4(0.0f));
  SetActive(view->BtnClose.get(), true);

  if (ArrowRefs* arrow = RewardArrow(type)) {
    if (engine::UIImage* icon = view->ArrowIcon.get()) {
      icon->image = arrow->SqrIcon;
      icon->gameObject()->SetActive(true);
    }
    if (view->ArrowName) view->ArrowName->SetText(arrow->ArrowName);
  } else {
    engine::Log::Error("ECONOMY: ArrowSettings.RewardedArrowPrefabs has no arrow of the granted kind " +
                       std::to_string(static_cast<int>(type)));
  }
  // The descriptions are in a fixed order of Holy, Demonic, Dragon, which the view's list has to
  // follow. The reset hides them all, so just the one for this kind is on screen.
  const int description = type == EnumArrowType::Holy ? 0 : type == EnumArrowType::Demonic ? 1 : 2;
  SetActive(view->ArrowDescription[static_cast<size_t>(description)].get(), true);
  DelayedCallUtil::DelayedCall(
      this, kAutoHideSeconds,
      [this] {
        // Closing the window earlier clears isActive, which turns this late call into a no-op. The
        // timeout only hides the window; unlike Close, it does not start the level.
        if (isActive) HideArrowUpgradeView();
      },
      false);
}

void RewardArrowLogic::ShowRewardArrowView() {
  RewardArrowViewRefs* view = View();
  if (!view) return;
  SetShown(*view, true);
  // The reset must come before the roll: it kills the strip's tween and puts the strip at 0, where
  // the roll has to begin.
  ResetWindowToDefaultView();
  RoolleRight();
}

// Clears both flags and stops the strip, so a tap during the hide animation cannot fire a shot and
// a pending auto-hide does nothing.
void RewardArrowLogic::HideArrowUpgradeView() {
  isRolle = false;
  StopStrip();
  isActive = false;
  RewardArrowViewRefs* view = View();
  if (view) SetShown(*view, false);
}

// Closes the won arrow's window and, if the game is still in the lobby, starts the level as well.
// In other states it only closes the window.
void RewardArrowLogic::HideViewAndStartLevel() {
  // The level starts as the lobby's Start button starts it.
  if (saveAndLoad && levelFeature && levelFeature->state == EnumLevelState::Lobby) {
    StoredData& data = saveAndLoad->data;
    // The record is updated before the event and the state change, so handlers of either one see
    // the new attempt with its continue count and time at zero.
    data.dirtyStartLevel = StoredData::Added(data.dirtyStartLevel, 1, 0, StoredData::kMaxCount);
    data.ContinueCount = 0;
    data.timeOnLevel = 0;
    if (uiFeature && uiFeature->OnLevelStart.HasHandlers()) uiFeature->OnLevelStart.Raise();
    // Comes after OnLevelStart, so subscribers of that channel run while the state is still Lobby.
    levelFeature->ChangeState(EnumLevelState::Running);
  }
  // Keeps the delayed auto-hide from acting on a window that is already closed.
  isActive = false;
  RewardArrowViewRefs* view = View();
  if (view) SetShown(*view, false);
}
