/*
 * Stores and announces the run state, beginning with Lobby.
 */
#include "game/core/LevelFeature.h"

#include "engine/core/Trace.h"

void LevelFeature::ChangeState(EnumLevelState newState) {
  // Stored before the raise: handlers get no argument and must read state.
  state = newState;
  if (engine::Trace::enabled()) engine::Trace::Emit("state", {{"state", EnumLevelStateName(state)}});
  OnStateChanged.Raise();
}

void LevelFeature::Start() {
  ChangeState(EnumLevelState::Lobby);
}
