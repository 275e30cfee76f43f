/*
 * Works out how full the arrow unlock bar is at each level spawn and moves it one step after a
 * win. UpdateBarData stores the step, the step size and the won-level count; OpenBarProgress later
 * animates from those stored values, because the record's count may have moved on by then. When
 * its waits are over, the routine raises the skill offer, if one is due, and then the money
 * reward.
 */
#include "game/economy/OpenBarLogic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/Image.h"
#include "engine/ui/Icons.h"
#include "game/core/ArrowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/OpenBarRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace {

constexpr float kWaitArrowsRemain = 0.5f;  // scaled seconds after the win before the bar moves
constexpr float kWaitAllOpen = 0.3f;
constexpr float kFillSeconds = 0.3f;
constexpr int kNatureSteps = 10;  // wins from the last unlock to a (never complete) nature bar

}  // namespace

void OpenBarLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  audioFeature = s->Find<AudioFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  if (!levelFeature) return;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { UpdateBarData(); });
  // Every state change starts the routine, which ends at once unless the level is complete.
  levelFeature->OnStateChanged.Subscribe(this, [this] { StartCoroutine(OpenBarProgress()); });
}

// Counts the wins since the last unlock. With open levels 3, 7 and 12, a count of 9 lies between 7
// and 12 and gives 2. Below the first level the count itself is the answer; from the last level on
// it is returned too, but UpdateBarData does not ask in that case.
int OpenBarLogic::GetLvl(int currentLvl) const {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st) return currentLvl;
  const auto& L = st->ArrowsOpenLevels;
  for (size_t i = 0; i + 1 < L.size(); ++i)
    if (L[i] <= currentLvl && currentLvl < L[i + 1]) return currentLvl - L[i];
  return currentLvl;
}

// The share of the bar that one win fills: between 7 and 12 it is 1/5, or 0.2. A matching span is
// at least one level wide, so the division is sound; before the first open level the span runs
// from 0, and a first level of 0 gives a full bar.
float OpenBarLogic::GetLvlPercent(int currentLvl) const {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st || st->ArrowsOpenLevels.empty()) return 1.0f;
  const auto& L = st->ArrowsOpenLevels;
  for (size_t i = 0; i + 1 < L.size(); ++i)
    if (L[i] <= currentLvl && currentLvl < L[i + 1]) return 1.0f / static_cast<float>(L[i + 1] - L[i]);
  return L[0] > 0 ? 1.0f / static_cast<float>(L[0]) : 1.0f;
}

ArrowRefs* OpenBarLogic::GetOpenArrow(int currentLvl) const {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st) return nullptr;
  const auto& L = st->ArrowsOpenLevels;
  size_t slot = 2;  // the arrow opening at L[0]
  for (size_t i = 0; i + 1 < L.size(); ++i)
    if (L[i] <= currentLvl && currentLvl < L[i + 1]) {
      // The arrow in slot i + 3 opens at L[i + 1], the end of the span. With levels 3, 7 and 12
      // and a count of 9, i is 1 and slot 4 opens at 12.
      slot = i + 3;
      break;
    }
  if (slot >= st->ArrowsPrefabs.size()) return nullptr;
  engine::SceneObject* t = engine::Assets::GetTemplate(st->ArrowsPrefabs[slot]);
  return t ? t->GetComponent<ArrowRefs>() : nullptr;
}

bool OpenBarLogic::IsOfferLevel(int c) const {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st) return false;
  const auto& S = st->SkillUpgradeShowLevels;
  if (std::find(S.begin(), S.end(), c) != S.end()) return true;
  // Past the listed levels an offer comes every fourth win: if the list ends at 10, the next ones
  // are at 11, 15 and 19. An empty list means no offers.
  return !S.empty() && c % 4 == 3 && c > S.back();
}

void OpenBarLogic::SetFill(float fill) {
  OpenBarRefs* bar = uiFeature ? uiFeature->openBar.get() : nullptr;
  if (!bar) return;
  if (bar->progressLine) bar->progressLine->SetFillAmount(fill);
  // Rounded, not cut off, because a float product such as 0.29 * 100 can land just below the whole
  // number and would show one percent too few.
  if (bar->currentOpenPercent) bar->currentOpenPercent->SetText(std::to_string(std::lround(fill * 100.0f)));
}

void OpenBarLogic::UpdateBarData() {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st || !saveAndLoad || st->ArrowsOpenLevels.empty()) return;
  const int c = saveAndLoad->data.completeLevelsCount;
  // Kept for the animation after the win, which must start from the count the bar was drawn with.
  countAtSpawn_ = c;
  const auto& L = st->ArrowsOpenLevels;
  isAllArrowsOpen = c >= L.back();
  OpenBarRefs* bar = uiFeature ? uiFeature->openBar.get() : nullptr;
  if (!isAllArrowsOpen) {
    lvl = GetLvl(c);
    percent = GetLvlPercent(c);
    ArrowRefs* next = GetOpenArrow(c);
    if (uiFeature) uiFeature->CurrentOpenArrow = next;
    // With a step of 0.2 and 2 wins in the span, the bar starts at 0.4.
    SetFill(percent * static_cast<float>(lvl));
    if (bar && next) {
      if (bar->currentItem) bar->currentItem->SetText(next->ArrowName);
      if (bar->arrow_icon) bar->arrow_icon->image = next->SqrIcon;
    }
    return;
  }
  if (bar) {
    if (bar->currentItem) bar->currentItem->SetText("Nature Arrow");
    if (bar->arrow_icon) {
      // A sprite of that name when the art has one, else the star the screens use for it.
      const uint32_t id = engine::ImageRegistry::Find(st->NatureArrowIcon);
      bar->arrow_icon->image = id ? id : engine::Icons::Get(engine::IconKind::Star);
    }
  }
  // Four wins after the last unlock show 0.4 and nine show 0.9; from ten on the bar stays at 0.99.
  const int d = c - L.back();
  SetFill(d < kNatureSteps ? static_cast<float>(d) * 0.1f : 0.99f);
}

engine::Routine OpenBarLogic::OpenBarProgress() {
  if (!levelFeature || levelFeature->state != EnumLevelState::LevelComplete) co_return;
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st || st->ArrowsOpenLevels.empty()) co_return;
  co_await engine::WaitForSeconds(isAllArrowsOpen ? kWaitAllOpen : kWaitArrowsRemain);
  OpenBarRefs* bar = uiFeature ? uiFeature->openBar.get() : nullptr;
  engine::UIImage* line = bar ? bar->progressLine.get() : nullptr;
  if (audioFeature) audioFeature->PlaySound(EnumSound::UnlockProgress);
  const engine::Ref<OpenBarLogic> self(this);
  // Each tween update goes back through SetFill, so the percentage text counts along with the
  // line.
  auto tweenTo = [&](float end) {
    if (!line) return;
    line->DoFillAmount(end, kFillSeconds).OnUpdate([self, line] {
      if (OpenBarLogic* logic = self.get()) logic->SetFill(line->fillAmount());
    });
  };
  if (!isAllArrowsOpen) {
    // The win just made counts as one more step: at step 4 of 5 the end is 0.2 * 5, a full bar.
    const float end = percent * static_cast<float>(lvl + 1);
    tweenTo(end);
    co_await engine::WaitForSeconds(kFillSeconds);
    if (line) SetFill(line->fillAmount());
    // Multiplying a fraction such as 1/n back up can end slightly below 1, so a small tolerance
    // keeps the unlock sound from being missed.
    if (end >= 1.0f - 1e-4f && audioFeature) audioFeature->PlaySound(EnumSound::Unlock);
  } else {
    // Uses the count from the spawn, before this win: 8 moves the bar to 0.9, 9 moves it to 0.99,
    // and from 10 on it stands still.
    const int d = CountAtSpawn() - st->ArrowsOpenLevels.back();
    if (d <= kNatureSteps - 2)
      tweenTo(static_cast<float>(d + 1) * 0.1f);
    else if (d == kNatureSteps - 1)
      tweenTo(0.99f);
  }
  // The offer goes by the record's current count, unlike the bar. When all arrows are open there
  // is no wait for the fill, so both events go out while the line is still moving.
  const int c = saveAndLoad ? saveAndLoad->data.completeLevelsCount : 0;
  if (uiFeature && IsOfferLevel(c)) uiFeature->OnShowArrowUpgrade.Raise();
  if (uiFeature && levelFeature) uiFeature->OnMoneyAdd.Raise(levelFeature->MoneyPerLevel);
}
