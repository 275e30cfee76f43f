#pragma once
// For tests that start a level from a returning player's lobby: at the legendary-arrow offer's
// won-level counts the lobby opens with the offer over it.
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/UIFeature.h"
#include "game/economy/RewardArrowViewRefs.h"

// Says No thanks to an open legendary-arrow offer, as a player who wants the level as it is,
// so the lobby's Start button can be pressed; ticks the scene (1/60 s frames, at most 2 s) until
// the offer has gone. Does nothing when no offer is open.
inline void DeclineRewardArrowOffer(engine::Scene& scene) {
  UIFeature* ui = scene.Find<UIFeature>();
  RewardArrowViewRefs* view = ui ? ui->rewardArrowView.get() : nullptr;
  for (int i = 0; i < 120 && view && view->UIView && view->UIView->IsShown(); ++i) {
    std::string error;
    engine::UiPathRegistry::Click("rewardArrowView.BtnNo", error);
    scene.Tick(1.0f / 60.0f);
  }
}
