/*
 * Switches arrow skills on, from the save data once the settings are loaded and from the UI
 * channel during play. Both routes meet in ActivateSkill, which sets the template's flag and shows
 * the button's frame. Nothing here writes to the save data, so a new skill has to be recorded
 * elsewhere to survive a restart.
 */
#include "game/weapon/ArrowSkillsInitLogic.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/ArrowFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"

void ArrowSkillsInitLogic::Awake() {
  engine::Scene* s = scene();
  arrowFeature = s->Find<ArrowFeature>();
  uiFeature = s->Find<UIFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
}

void ArrowSkillsInitLogic::OnEnable() {
  if (subscribed_ || !arrowFeature || !uiFeature) return;
  subscribed_ = true;
  arrowFeature->OnArrowSettingsLoaded.Subscribe(this, [this] { InitSkills(); });
  uiFeature->OnActivateSkill.Subscribe(this, [this](EnumArrowType t) { ActivateSkill(t); });
}

void ArrowSkillsInitLogic::InitSkills() {
  const ArrowSettings* settings = arrowFeature->Settings.get();
  if (!settings || !saveAndLoad) return;
  const auto& owned = saveAndLoad->data.ActiveArrowSkills;
  if (owned.empty()) return;
  for (const std::string& key : settings->ArrowsPrefabs) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
    // The template pairs skill with kind, since the two enums number differently: Tornado_1 is 5
    // while Tornado is 7.
    if (refs && std::find(owned.begin(), owned.end(), refs->FirstSkillType) != owned.end()) ActivateSkill(refs->Type);
  }
}

void ArrowSkillsInitLogic::ActivateSkill(EnumArrowType ArrowType) {
  // A call made before the settings are there has no effect and is not kept for later.
  const ArrowSettings* settings = arrowFeature->Settings.get();
  if (!settings) return;
  bool found = false;
  for (const std::string& key : settings->ArrowsPrefabs) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
    if (refs && refs->Type == ArrowType) {
      // The template, not an instance: arrows made from now on carry the skill.
      refs->isFirstSkillActive = true;
      // Spare arrows made earlier get the flag as well: ReloadLogic.TakeSpareArrow copies it from
      // the template when it hands one out.
      found = true;
      break;
    }
  }
  // Reward kinds end up here, as only the regular list is searched. The button's frame is still
  // looked for afterwards.
  if (!found)
    engine::Log::Warning("BOW: no regular arrow template of type " + std::to_string(static_cast<int>(ArrowType)) +
                         " to activate a skill on");
  PlayViewRefs* view = uiFeature ? uiFeature->playView.get() : nullptr;
  if (!view) return;
  for (const engine::Ref<ArrowSelectButtonRefs>& ref : view->SelectButtons) {
    ArrowSelectButtonRefs* button = ref.get();
    if (!button || button->type != ArrowType) continue;
    if (button->FirstSkillFrame) button->FirstSkillFrame->SetActive(true);
    break;
  }
}
