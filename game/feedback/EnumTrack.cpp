/*
 * Converts music track ids to text and back through a table indexed by the enumeration's value, so
 * names must keep its order: index 5 is "Night_Default".
 */
#include "game/feedback/EnumTrack.h"

namespace {

constexpr const char* kNames[] = {
    "None", "Default", "Boss_1", "Boss_2", "Boss_3", "Night_Default",
};

}  // namespace

std::string ToString(EnumTrack value) {
  const int i = static_cast<int>(value);
  if (i >= 0 && i < EnumTrackCount) return kNames[i];
  return std::to_string(i);
}

bool EnumTrackFromName(std::string_view text, EnumTrack& out) {
  for (int i = 0; i < EnumTrackCount; ++i) {
    if (text == kNames[i]) {
      out = static_cast<EnumTrack>(i);
      return true;
    }
  }
  return false;
}
