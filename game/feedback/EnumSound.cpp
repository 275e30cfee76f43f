/*
 * Converts sound ids to text and back through one table whose index is the enumeration's value.
 * Both directions run up to EnumSoundCount, so the enumeration, the table and that count have to
 * change together.
 */
#include "game/feedback/EnumSound.h"

namespace {

// Position is the id: "Walk" stands at index 10 because Walk = 10. A name inserted in the middle
// would shift every later id.
constexpr const char* kNames[] = {
    "None",           "DefaultShot",   "FireShot",      "IceShot",         "ElectroShot",   "DefaultDamage",
    "FireDamage",     "IceDamage",     "ElectroDamage", "IceExplode",      "Walk",          "BarelExplode",
    "WaterBlob",      "PlayerDead",    "WinWindowOpen", "NextLevelButton", "MoneyAdd",      "UnlockProgress",
    "Unlock",         "UniverseShot",  "MagicShot",     "MagicDamage",     "AirShot",       "AirDamage",
    "TornadoDefault", "TornadoFire",   "TornadoIce",    "TornadoElectro",  "TornadoBig",    "HolyShot",
    "HolyDamage",     "HolyRaiseUp",   "HolyBeem",      "DefaultHitSky",   "ArrowBarage_1", "ArrowBarage_2",
    "ArrowBarage_3",  "ArrowBarage_4", "ElectroHitSky", "MeteorFalling",   "SkyOpen",       "SkyClose",
    "IceSpikesSpawn", "HellLaught_1",  "HellLaught_2",  "HellLaught_3",    "HellLaught_4",  "HellHit",
    "HellShoot",      "DragonHit",     "DragonShoot_1", "DragonShoot_2",   "DragonShoot_3", "DragonShoot_4",
};

}  // namespace

std::string ToString(EnumSound value) {
  const int i = static_cast<int>(value);
  // Values outside the table are never used as an index; 99 comes back as "99".
  if (i >= 0 && i < EnumSoundCount) return kNames[i];
  return std::to_string(i);
}

bool EnumSoundFromName(std::string_view text, EnumSound& out) {
  // The match is exact, including case, and out is written only on a hit.
  for (int i = 0; i < EnumSoundCount; ++i) {
    if (text == kNames[i]) {
      out = static_cast<EnumSound>(i);
      return true;
    }
  }
  return false;
}
