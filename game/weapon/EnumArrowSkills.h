#pragma once
// The one skill of each regular arrow kind; stored in the saved record by value.

enum class EnumArrowSkills : int {
  None = 0,
  Default_1 = 1,
  Fire_1 = 2,
  Ice_1 = 3,
  Electro_1 = 4,
  Tornado_1 = 5,
  Magic_1 = 6,
  Universe_1 = 7,
};

// True for the values listed above (a saved or loaded number may be anything).
constexpr bool IsValidEnumArrowSkills(int value) {
  return value >= 0 && value <= 7;
}
