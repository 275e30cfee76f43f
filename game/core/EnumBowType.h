#pragma once
// The bows of the game; stored in the saved record by value.

enum class EnumBowType : int {
  Default = 0,
  Elven = 1,
  Ghost = 2,
  Oak = 3,
  RoyalGuard = 4,
  Composite = 5,
};

// True for the values listed above (a saved or loaded number may be anything).
constexpr bool IsValidEnumBowType(int value) {
  return value >= 0 && value <= 5;
}
