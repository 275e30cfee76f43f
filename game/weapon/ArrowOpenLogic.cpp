/*
 * Shows or hides the select bar's buttons from the saved completed-level count. The level spawn
 * channel runs UpdateArrowButtonsState, which asks OpenButtons how many to show. ReloadLogic calls
 * OpenButtons too, to choose the kinds it keeps spare arrows for, so a change to the rule affects
 * both.
 */
#include "game/weapon/ArrowOpenLogic.h"

#include "engine/core/Scene.h"
#include "game/core/ArrowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"

void ArrowOpenLogic::Awake() {
  engine::Scene* s = scene();
  arrowFeature = s->Find<ArrowFeature>();
  levelFeature = s->Find<LevelFeature>();
  uiFeature = s->Find<UIFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
}

void ArrowOpenLogic::OnEnable() {
  if (subscribed_ || !levelFeature) return;
  subscribed_ = true;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { UpdateArrowButtonsState(); });
}

void ArrowOpenLogic::UpdateArrowButtonsState() {
  PlayViewRefs* view = uiFeature ? uiFeature->playView.get() : nullptr;
  if (!view) return;
  const auto& buttons = view->SelectButtons;
  auto show = [&buttons](size_t i, bool on) {
    if (i >= buttons.size()) return;
    ArrowSelectButtonRefs* b = buttons[i].get();
    if (b && b->Button) b->Button->gameObject()->SetActive(on);
  };
  // The first two kinds are always open.
  show(0, true);
  show(1, true);
  // Hiding the rest first means that missing settings or save data leave just the first two shown.
  for (size_t i = 2; i < buttons.size(); ++i) show(i, false);
  const ArrowSettings* settings = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!settings || !saveAndLoad) return;
  // The result may exceed the number of buttons; show() ignores indices past the end.
  const size_t open = OpenButtons(*settings, saveAndLoad->data.completeLevelsCount);
  for (size_t i = 2; i < open; ++i) show(i, true);
}

size_t ArrowOpenLogic::OpenButtons(const ArrowSettings& settings, int completed) {
  const auto& levels = settings.ArrowsOpenLevels;
  // With unlock levels 2, 5 and 9 and 6 levels completed, reached stops at 2 and four buttons are
  // open.
  size_t reached = 0;
  while (reached < levels.size() && completed >= levels[reached]) ++reached;
  return 2 + reached;
}
