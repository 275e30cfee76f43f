#pragma once
// The element of an enemy.

enum class EnumEnemyType : int {
  None = -1,
  Default = 0,
  Fire = 1,
  Ice = 2,
  Electro = 3,
  Boss = 4,
};

// True for the values listed above (a saved or loaded number may be anything).
constexpr bool IsValidEnumEnemyType(int value) {
  return value >= -1 && value <= 4;
}
