#pragma once
// Music tracks. The game requests Default, Night_Default and Boss_1.
#include <string>
#include <string_view>

enum class EnumTrack {
  None = 0,
  Default = 1,
  Boss_1 = 2,
  Boss_2 = 3,
  Boss_3 = 4,
  Night_Default = 5,
};

// The value's name ("Default"); the number as text for a value outside the list.
std::string ToString(EnumTrack value);
// Reads a name of the list; false when the text names no value.
bool EnumTrackFromName(std::string_view text, EnumTrack& out);
// Number of values, the highest value plus one.
constexpr int EnumTrackCount = 6;
