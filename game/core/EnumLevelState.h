#pragma once
// The run state of the current level.

enum class EnumLevelState : int {
  None = 0,
  Lobby = 1,
  Running = 2,
  LevelComplete = 3,
  LevelFailed = 4,
};

// True for the values listed above (a saved or loaded number may be anything).
constexpr bool IsValidEnumLevelState(int value) {
  return value >= 0 && value <= 4;
}

// "None", "Lobby", "Running", "LevelComplete", "LevelFailed" (the trace's state names).
constexpr const char* EnumLevelStateName(EnumLevelState s) {
  switch (s) {
    case EnumLevelState::None:
      return "None";
    case EnumLevelState::Lobby:
      return "Lobby";
    case EnumLevelState::Running:
      return "Running";
    case EnumLevelState::LevelComplete:
      return "LevelComplete";
    case EnumLevelState::LevelFailed:
      return "LevelFailed";
  }
  return "None";
}
