/*
 * Ties the arrow select bar to the loaded arrow kind. Once the settings are loaded,
 * InitSelectButtons gives the buttons their press handlers and icons. A press goes through
 * SelectArrow, which moves the glow and raises OnChangeArrowType; that channel calls back into
 * HighLightKind here, and for a kind with one button this second pass finds the glow already in
 * place.
 */
#include "game/weapon/ArrowSelectLogic.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/core/VibroFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"

void ArrowSelectLogic::Awake() {
  engine::Scene* s = scene();
  arrowFeature = s->Find<ArrowFeature>();
  bowFeature = s->Find<BowFeature>();
  uiFeature = s->Find<UIFeature>();
  vibroFeature = s->Find<VibroFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
}

void ArrowSelectLogic::OnEnable() {
  // Only arrowFeature is required; without the bow or level feature, presses still move the glow.
  if (subscribed_ || !arrowFeature) return;
  subscribed_ = true;
  arrowFeature->OnArrowSettingsLoaded.Subscribe(this, [this] { InitSelectButtons(); });
  // The glow marks the loaded kind, also when something other than a press changes it: a granted
  // legendary arrow leaves only its own button shown, and the next level spawn, which puts the
  // plain arrow back on the bow, shows the others again.
  if (bowFeature) bowFeature->OnChangeArrowType.Subscribe(this, [this](EnumArrowType t) { HighLightKind(t); });
  // ReloadLogic.TryToResetRewardArrow writes loadedArrowType without raising OnChangeArrowType, so
  // the saved kind is read again here. The glow lands on the plain kind only if that reset has run
  // before this handler.
  if (levelFeature)
    levelFeature->OnLevelSpawn.Subscribe(this, [this] {
      if (saveAndLoad) HighLightKind(saveAndLoad->data.loadedArrowType);
    });
}

void ArrowSelectLogic::HighLightKind(EnumArrowType type) {
  PlayViewRefs* view = uiFeature ? uiFeature->playView.get() : nullptr;
  if (!view) return;
  for (const engine::Ref<ArrowSelectButtonRefs>& ref : view->SelectButtons)
    if (ArrowSelectButtonRefs* button = ref.get(); button && button->type == type) {
      HighLightActiveButton(button->transform());
      return;
    }
}

engine::SceneObject* ArrowSelectLogic::FindArrowTemplate(const ArrowSettings& settings, EnumArrowType type) {
  const auto& rewarded = settings.RewardedArrowTypes;
  const bool isRewarded = std::find(rewarded.begin(), rewarded.end(), type) != rewarded.end();
  // A reward kind is looked for in the reward list alone, with no fallback to the regular one.
  // Keys that give no template, or one without ArrowRefs, are passed over.
  for (const std::string& key : isRewarded ? settings.RewardedArrowPrefabs : settings.ArrowsPrefabs) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
    if (refs && refs->Type == type) return t;
  }
  return nullptr;
}

void ArrowSelectLogic::InitSelectButtons() {
  PlayViewRefs* view = uiFeature ? uiFeature->playView.get() : nullptr;
  const ArrowSettings* settings = arrowFeature->Settings.get();
  if (!view || !settings) return;
  const EnumArrowType loaded = saveAndLoad ? saveAndLoad->data.loadedArrowType : EnumArrowType::None;
  for (const engine::Ref<ArrowSelectButtonRefs>& ref : view->SelectButtons) {
    ArrowSelectButtonRefs* button = ref.get();
    if (!button) continue;
    if (button->Button) {
      // Held as a Ref because the handler may outlive the button component.
      engine::Ref<ArrowSelectButtonRefs> target = button;
      button->Button->onClick.Subscribe(this, [this, target] {
        if (ArrowSelectButtonRefs* b = target.get()) SelectArrow(*b);
      });
    }
    engine::SceneObject* t = FindArrowTemplate(*settings, button->type);
    // A missing template costs the button only its icon: the press handler is already attached.
    if (!t) {
      engine::Log::Error("BOW: ArrowSettings holds no arrow template for the button of type " +
                         std::to_string(static_cast<int>(button->type)));
    } else if (button->ArrowIcon) {
      // FindArrowTemplate returns only objects that carry ArrowRefs, so the component is there.
      button->ArrowIcon->image = t->GetComponent<ArrowRefs>()->RoundIcon;
    }
    if (button->type == loaded) HighLightActiveButton(button->transform());
  }
}

void ArrowSelectLogic::HighLightActiveButton(engine::Transform& SelectedArrowButtonTransform) {
  PlayViewRefs* view = uiFeature ? uiFeature->playView.get() : nullptr;
  engine::Transform* glow = view ? view->GlowTransform.get() : nullptr;
  if (!glow) return;
  engine::SceneObject* button = SelectedArrowButtonTransform.gameObject();
  engine::SceneObject* glowObject = glow->gameObject();
  // Already first behind this button (pressed again, or the kind's change after a press): as is.
  if (glowObject->parent() != button || button->childCount() == 0 || button->child(0) != glowObject) {
    glowObject->SetParent(button, false);
    // Children draw in order, so the glow goes first, behind the button's own graphics. Objects
    // only append on re-parenting: the button's other children step out and back in after it, in
    // their order.
    if (engine::SceneObject* holder = button->parent()) {
      // Children A, B, glow become B, glow, A and then glow, A, B. The index stays at 0 because a
      // child that steps out lets the next one slide into its place; it moves on only to step over
      // the glow. Counting moves instead of positions makes the loop end after each other child
      // has moved once. A button without a parent skips this and keeps the glow last.
      const int others = button->childCount() - 1;
      int at = 0;
      for (int moved = 0; moved < others;) {
        engine::SceneObject* o = button->child(at);
        if (o == glowObject) {
          ++at;
          continue;
        }
        o->SetParent(holder, false);
        o->SetParent(button, false);
        ++moved;
      }
    }
  }
  // Also done when the order was already right, so the glow always ends on the button's origin.
  glow->SetLocalPosition(glm::vec3(0.0f));
}

// Pressing the kind already loaded still vibrates and raises the channel, but
// ReloadLogic.SwithArrowType returns early for it, so no reload starts.
void ArrowSelectLogic::SelectArrow(ArrowSelectButtonRefs& arrowButton) {
  HighLightActiveButton(arrowButton.transform());
  if (bowFeature) bowFeature->OnChangeArrowType.Raise(arrowButton.type);
  if (vibroFeature) vibroFeature->OnVibrateLight.Raise();
}
