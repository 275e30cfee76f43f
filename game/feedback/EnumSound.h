#pragma once
// One-shot sounds of the game, played by id through AudioFeature::PlaySound.
#include <string>
#include <string_view>

enum class EnumSound {
  None = 0,
  DefaultShot = 1,
  FireShot = 2,
  IceShot = 3,
  ElectroShot = 4,
  DefaultDamage = 5,
  FireDamage = 6,
  IceDamage = 7,
  ElectroDamage = 8,
  IceExplode = 9,
  Walk = 10,
  BarelExplode = 11,
  WaterBlob = 12,
  PlayerDead = 13,
  WinWindowOpen = 14,
  NextLevelButton = 15,
  MoneyAdd = 16,
  UnlockProgress = 17,
  Unlock = 18,
  UniverseShot = 19,
  MagicShot = 20,
  MagicDamage = 21,
  AirShot = 22,
  AirDamage = 23,
  TornadoDefault = 24,
  TornadoFire = 25,
  TornadoIce = 26,
  TornadoElectro = 27,
  TornadoBig = 28,
  HolyShot = 29,
  HolyDamage = 30,
  HolyRaiseUp = 31,
  HolyBeem = 32,
  DefaultHitSky = 33,
  ArrowBarage_1 = 34,
  ArrowBarage_2 = 35,
  ArrowBarage_3 = 36,
  ArrowBarage_4 = 37,
  ElectroHitSky = 38,
  MeteorFalling = 39,
  SkyOpen = 40,
  SkyClose = 41,
  IceSpikesSpawn = 42,
  HellLaught_1 = 43,
  HellLaught_2 = 44,
  HellLaught_3 = 45,
  HellLaught_4 = 46,
  HellHit = 47,
  HellShoot = 48,
  DragonHit = 49,
  DragonShoot_1 = 50,
  DragonShoot_2 = 51,
  DragonShoot_3 = 52,
  DragonShoot_4 = 53,
};

// The value's name ("DefaultShot"); the number as text for a value outside the list.
std::string ToString(EnumSound value);
// Reads a name of the list; false when the text names no value.
bool EnumSoundFromName(std::string_view text, EnumSound& out);
// Number of values, the highest value plus one.
constexpr int EnumSoundCount = 54;
