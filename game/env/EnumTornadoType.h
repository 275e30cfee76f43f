#pragma once
// Tornado kinds; only a Default tornado can change into another.

enum class EnumTornadoType : int {
  None = 0,
  Default = 1,
  Fire = 2,
  Ice = 3,
  Electro = 4,
  Big = 5,
};

// True for the values listed above (a saved or loaded number may be anything).
constexpr bool IsValidEnumTornadoType(int value) {
  return value >= 0 && value <= 5;
}
