/*
 * Picks the next arrow skill to offer, fills the offer window and, once the offer is granted,
 * moves the skill to the active list of the player's record. OnShowArrowUpgrade leads to
 * TryShowArrowUpgradeView, which has ChooseSkill set currentSkill. The buttons then ask for a
 * rewarded ad or, for the first offer, raise OnUpgradeArrow directly; UpgradeArrow answers that
 * event and updates the record. currentSkill links these steps: it must be set before the window
 * is filled, and it is emptied when a grant is taken.
 */
#include "game/economy/ArrowUpgradeLogic.h"

#include <algorithm>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/UpgradeArrowViewRefs.h"
#include "game/services/AppEvents.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace {

void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// Erases the first match only, and does nothing when the skill is not in the list.
void Remove(std::vector<EnumArrowSkills>& list, EnumArrowSkills s) {
  auto it = std::find(list.begin(), list.end(), s);
  if (it != list.end()) list.erase(it);
}

}  // namespace

void ArrowUpgradeLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  analyticsFeature = s->Find<AnalyticsFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
}

void ArrowUpgradeLogic::OnEnable() {
  // Enabling the component again must not add a second set of handlers, or one tap on Yes would
  // ask for two ads.
  if (subscribed_ || !uiFeature) return;
  subscribed_ = true;
  uiFeature->OnShowArrowUpgrade.Subscribe(this, [this] { TryShowArrowUpgradeView(); });
  uiFeature->OnUpgradeArrow.Subscribe(this, [this] { UpgradeArrow(); });
  if (arrowFeature) arrowFeature->OnArrowSettingsLoaded.Subscribe(this, [this] { CheckSettings(); });
  if (UpgradeArrowViewRefs* view = uiFeature->upgradeArrowView.get()) {
    if (view->BtnNo) view->BtnNo->onClick.Subscribe(this, [this] { HideArrowUpgradeView(); });
    if (view->BtnYes) view->BtnYes->onClick.Subscribe(this, [this] { TryToUpgradeArrow(); });
    if (view->YesArea) view->YesArea->onClick.Subscribe(this, [this] { TryToUpgradeArrow(); });
    if (view->MoneyYes) view->MoneyYes->onClick.Subscribe(this, [this] { FreeSkillClick(); });
  }
}

// Only reports mistakes in the settings and changes nothing, so offers still run on whatever was
// loaded. With 6 skills and 8 offer levels, for example, the first error is logged; the name check
// then logs one error per bad skill.
void ArrowUpgradeLogic::CheckSettings() {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st) return;
  // Each listed offer level takes a new skill from the list; past its end only declined skills
  // can come back, and with none declined the offer is not shown.
  if (st->SkillsData.size() < st->SkillUpgradeShowLevels.size())
    engine::Log::Error("ECONOMY: ArrowSettings.SkillsData lists " + std::to_string(st->SkillsData.size()) +
                       " skills, fewer than the " + std::to_string(st->SkillUpgradeShowLevels.size()) +
                       " offer levels of ArrowSettings.SkillUpgradeShowLevels; later offers repeat declined "
                       "skills or are skipped");
  // The offer's ad is granted only for a placement naming an upgrade.
  for (size_t i = 0; i < st->SkillsData.size(); ++i)
    if (st->SkillsData[i].SkillAnaliticsName.find("upgrade") == std::string::npos)
      engine::Log::Error("ECONOMY: ArrowSettings.SkillsData[" + std::to_string(i) + "].SkillAnaliticsName '" +
                         st->SkillsData[i].SkillAnaliticsName +
                         "' does not contain \"upgrade\"; a watched ad for that offer grants nothing");
}

// Searches the arrow templates in settings order and returns the first whose FirstSkillType
// matches. The result belongs to the shared template, not to an arrow in the scene, so treat it as
// read-only data. Null means that the settings are not there yet or that no template carries the
// skill.
ArrowRefs* ArrowUpgradeLogic::GetSkillArrow(EnumArrowSkills SkillType) const {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!st) return nullptr;
  for (const std::string& key : st->ArrowsPrefabs) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
    if (refs && refs->FirstSkillType == SkillType) return refs;
  }
  return nullptr;
}

// Puts the skill to offer into currentSkill and returns true, or returns false and leaves
// currentSkill as it was. It uses the settings, the record and the UI hub without testing them, so
// the caller must have checked all three, as TryShowArrowUpgradeView does.
bool ArrowUpgradeLogic::ChooseSkill(bool arrowEarned) {
  const ArrowSettings* st = arrowFeature->Settings.get();
  StoredData& data = saveAndLoad->data;
  const auto& skills = st->SkillsData;
  auto byType = [&](EnumArrowSkills t) -> const SkillData* {
    for (const SkillData& d : skills)
      if (d.Type == t) return &d;
    return nullptr;
  };
  if (arrowEarned) {
    // The unlock bar sets CurrentOpenArrow at level spawn, so after the win it still names the
    // arrow the bar was filling toward.
    ArrowRefs* arrow = uiFeature->CurrentOpenArrow.get();
    const SkillData* d = arrow ? byType(arrow->FirstSkillType) : nullptr;
    if (!d) {
      engine::Log::Error("ECONOMY: ArrowSettings.SkillsData has no skill for the arrow " +
                         (arrow ? arrow->ArrowName : std::string("(none)")) + "; no offer is shown");
      return false;
    }
    currentSkill = *d;
    return true;
  }
  // An offered skill goes into one of the two lists, so their total size is the index of the next
  // new skill. With 2 active and 1 declined, n is 3 and SkillsData[3] comes next, unless that
  // skill has to wait for its arrow.
  const size_t n = data.ActiveArrowSkills.size() + data.SkippedArrowSkills.size();
  if (n < skills.size() && !skills[n].isOpenWithArrow) {
    currentSkill = skills[n];
    return true;
  }
  // The sequence is exhausted or waits for an arrow: a declined skill comes back from the front.
  if (data.SkippedArrowSkills.empty()) return false;
  const SkillData* d = byType(data.SkippedArrowSkills.front());
  if (!d) {
    engine::Log::Error("ECONOMY: the saved SkippedArrowSkills names a skill missing from ArrowSettings.SkillsData");
    return false;
  }
  currentSkill = *d;
  // Taken off the front here and pushed on the back by TryShowArrowUpgradeView, so declined skills
  // take turns: with A and B declined, A is offered and the list becomes B, A.
  data.SkippedArrowSkills.erase(data.SkippedArrowSkills.begin());
  return true;
}

void ArrowUpgradeLogic::TryShowArrowUpgradeView() {
  const ArrowSettings* st = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  UpgradeArrowViewRefs* view = uiFeature ? uiFeature->upgradeArrowView.get() : nullptr;
  if (!st || !saveAndLoad || !view) return;
  StoredData& data = saveAndLoad->data;
  // Once there are as many active skills as listed ones, nothing is left to offer.
  if (data.ActiveArrowSkills.size() >= st->SkillsData.size()) return;
  const auto& L = st->ArrowsOpenLevels;
  const bool arrowEarned = std::find(L.begin(), L.end(), data.completeLevelsCount) != L.end();
  if (!ChooseSkill(arrowEarned)) return;
  if (arrowEarned) {
    // Not null here: for an earned arrow, ChooseSkill returns true only when CurrentOpenArrow is
    // set and has a skill.
    ArrowRefs* arrow = uiFeature->CurrentOpenArrow.get();
    if (view->Title) view->Title->SetText(std::string("You recieved the ") + "\n" + arrow->ArrowName + "!");
    if (view->Question) view->Question->SetText("Upgrade it with <color=#FF6EFF>permanent ability</color>?");
  } else {
    if (view->Title) view->Title->SetText("New upgrade available!");
    if (view->Question) view->Question->SetText("Unlock it <color=#FF6EFF>permanently</color>?");
  }
  // The skill is booked as declined before the player answers, so the No button only has to hide
  // the window; UpgradeArrow takes the entry out again on a grant. This must come before
  // firstOffer is worked out, since that count includes the current offer.
  data.SkippedArrowSkills.push_back(currentSkill.Type);
  if (view->SkillDescription) view->SkillDescription->SetText(currentSkill.Description);
  if (ArrowRefs* arrow = GetSkillArrow(currentSkill.Type)) {
    if (view->DefaultArrowIcon) view->DefaultArrowIcon->image = arrow->RoundIcon;
    if (view->UpgradeArrowIcon) view->UpgradeArrowIcon->image = arrow->RoundIcon;
  }
  // On a fresh record there are 0 active skills and 1 declined entry, the one just pushed, so the
  // sum is 1. A second new skill makes it 2, and the ad and No buttons appear in place of the free
  // one.
  const bool firstOffer = data.ActiveArrowSkills.size() + data.SkippedArrowSkills.size() == 1;
  SetActive(view->BtnYes.get(), !firstOffer);
  SetActive(view->YesArea.get(), !firstOffer);
  SetActive(view->BtnNo.get(), !firstOffer);
  SetActive(view->MoneyYes.get(), firstOffer);
  if (firstOffer) {
    // FreeSkillClick switches this button off, so it has to be switched on again for the window to
    // be usable.
    if (view->MoneyYes) view->MoneyYes->interactable = true;
    // Replaces the question set above, because the first offer leaves nothing to refuse.
    if (view->Question) view->Question->SetText("Upgrade it with <color=#FF6EFF>permanent ability</color>!");
  }
  if (view->UIView)
    view->UIView->Show();
  else
    view->gameObject()->SetActive(true);
}

// Only asks for the ad; the window stays open and the record is untouched. The grant arrives later
// through OnUpgradeArrow. After a grant the type is None, so further taps ask for nothing.
void ArrowUpgradeLogic::TryToUpgradeArrow() {
  if (currentSkill.Type == EnumArrowSkills::None || !saveAndLoad) return;
  AppEvents::ShowRewardedAds.Raise(currentSkill.SkillAnaliticsName, saveAndLoad->data.LevelNumber());
}

// The button is switched off first so that a second tap during the hide animation does nothing.
// The grant goes through OnUpgradeArrow, the same path an ad reward takes, so every subscriber of
// that channel hears of it.
void ArrowUpgradeLogic::FreeSkillClick() {
  UpgradeArrowViewRefs* view = uiFeature ? uiFeature->upgradeArrowView.get() : nullptr;
  if (view && view->MoneyYes) view->MoneyYes->interactable = false;
  if (uiFeature) uiFeature->OnUpgradeArrow.Raise();
  HideArrowUpgradeView();
  if (analyticsFeature) analyticsFeature->OnGetFreeSkill.Raise();
}

// Closes the window without touching currentSkill or the record. A skill that was not granted
// therefore stays in SkippedArrowSkills and counts as declined.
void ArrowUpgradeLogic::HideArrowUpgradeView() {
  UpgradeArrowViewRefs* view = uiFeature ? uiFeature->upgradeArrowView.get() : nullptr;
  if (!view) return;
  if (view->UIView)
    view->UIView->Hide();
  else
    view->gameObject()->SetActive(false);
}

void ArrowUpgradeLogic::UpgradeArrow() {
  if (currentSkill.Type == EnumArrowSkills::None || !saveAndLoad) return;
  StoredData& data = saveAndLoad->data;
  // Copied before currentSkill is cleared, since the rest of the method still needs the type.
  const EnumArrowSkills skill = currentSkill.Type;
  currentSkill = SkillData{};  // taken: a second grant of the same offer does nothing
  Remove(data.SkippedArrowSkills, skill);
  // The size of this list feeds the index in ChooseSkill and the check for no skills left, so a
  // duplicate would skip a skill and end the offers early.
  if (std::find(data.ActiveArrowSkills.begin(), data.ActiveArrowSkills.end(), skill) == data.ActiveArrowSkills.end())
    data.ActiveArrowSkills.push_back(skill);
  ArrowRefs* arrow = GetSkillArrow(skill);
  // Raised after the record has changed, so handlers that read it find the skill active. The event
  // carries the arrow's kind, not the skill; without a matching template the skill stays recorded
  // but no event goes out.
  if (arrow && uiFeature) uiFeature->OnActivateSkill.Raise(arrow->Type);
}
