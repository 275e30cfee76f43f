#pragma once
// Arrow kinds: None, the regular kinds (Default..Tornado) and the reward kinds (Holy..Demonic).
// Stored in the saved record by value.

enum class EnumArrowType : int {
  None = 0,
  Default = 1,
  Fire = 2,
  Ice = 3,
  Electro = 4,
  Universe = 5,
  Magic = 6,
  Tornado = 7,
  Holy = 8,
  Dragon = 9,
  Demonic = 10,
};

// True for the values listed above (a saved or loaded number may be anything).
constexpr bool IsValidEnumArrowType(int value) {
  return value >= 0 && value <= 10;
}
