/*
 * Shows how much of the level's path the player has walked. A level spawn empties the bar and
 * stores the reciprocal of the path length; a change to Running starts a coroutine that multiplies
 * the walked metres by that reciprocal, moves the bar toward the share and records it as a
 * percentage. Both sides share levelDistance, so the spawn handler has to run before the coroutine
 * can show a meaningful share.
 */
#include "game/level/ProgressBarLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/spline/Spline.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/LevelRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/level/ProgressBarView.h"

void ProgressBarLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  playerFeature = s->Find<PlayerFeature>();
  if (!levelFeature) return;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { UpdateBarData(); });
  levelFeature->OnStateChanged.Subscribe(this, [this] { StartUpdateProgressBar(); });
}

void ProgressBarLogic::UpdateBarData() {
  ProgressBarView* bar = uiFeature ? uiFeature->progressBarView.get() : nullptr;
  if (!bar || !saveAndLoad) return;
  const int current = saveAndLoad->data.LevelNumber();
  if (bar->currentLVL) bar->currentLVL->SetText(std::to_string(current));
  // The next number goes through StoredData::Added with the bounds 0 and INT_MAX, because a plain
  // current + 1 would overflow at INT_MAX.
  if (bar->nextLVL) bar->nextLVL->SetText(std::to_string(StoredData::Added(current, 1, 0, INT_MAX)));
  LevelRefs* level = levelFeature->level.get();
  const float length = (level && level->path) ? level->path->length() : 0.0f;
  // A path of no length has nothing to walk: the bar stays empty rather than dividing by zero.
  levelDistance = length > 0.0f ? 1.0f / length : 0.0f;
  if (bar->progressLine) bar->progressLine->SetFillAmount(0.0f);
}

void ProgressBarLogic::StartUpdateProgressBar() {
  if (levelFeature->state == EnumLevelState::Running) StartCoroutine(UpdateProgress());
}

engine::Routine ProgressBarLogic::UpdateProgress() {
  while (true) {
    // Leaving Running does not stop the coroutine from outside; it ends itself here on its next
    // pass, before touching the bar or the record.
    if (!levelFeature || levelFeature->state != EnumLevelState::Running) co_return;
    ProgressBarView* bar = uiFeature ? uiFeature->progressBarView.get() : nullptr;
    PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
    if (bar && bar->progressLine && player) {
      // On a 50 m path levelDistance is 0.02, so 20 m walked gives a target fill of 0.4.
      bar->progressLine->DoFillAmount(player->TraweledWayDistance * levelDistance, 0.3f);
      // A fill outside 0..1 (or not a number) never reaches the record as a percentage beyond 0..100.
      const float fill = bar->progressLine->fillAmount();
      // The record takes the fill the bar reports, not the target just requested. The cast drops
      // the fraction, so a fill of 0.456 is stored as 45.
      saveAndLoad->data.levelProgress =
          std::isfinite(fill) ? static_cast<int>(std::clamp(fill, 0.0f, 1.0f) * 100.0f) : 0;
    }
    co_await engine::WaitForSeconds(0.3f);
  }
}
