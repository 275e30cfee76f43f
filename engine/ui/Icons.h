#pragma once
// Icons and UI shapes drawn by code into images (no picture files): anti-aliased, generated on
// first use and kept in the ImageRegistry under the name "icon:<name>".
//
// Plain shapes and pictograms are white so an image colour tints them; the coin and the arrow
// kinds carry their own colours. RoundedRect is made for nine-slicing: its corner radius is
// kRoundedRectBorder pixels, which is the slice border to use.
#include <cstdint>

namespace engine {

enum class IconKind {
  Circle,
  RoundedRect,
  Coin,
  SpeakerOn,
  SpeakerOff,
  VibrationOn,
  VibrationOff,
  Play,
  Restart,
  Lock,
  Star,
  Check,
  Cross,
  GlowRing,
  AdVideo,
  ArrowPlain,
  ArrowFlame,
  ArrowSnowflake,
  ArrowBolt,
  ArrowSwirl,
  ArrowMagicStar,
  ArrowPlanet,
  ArrowHalo,
  ArrowDragon,
  ArrowDemonHorns,
  Count
};

class Icons {
 public:
  static constexpr int kRoundedRectSize = 128;
  static constexpr float kRoundedRectBorder = 48.0f;

  // ImageRegistry id of the icon, generated on first use (again after the registry was cleared).
  static uint32_t Get(IconKind kind);
  static const char* Name(IconKind kind);
  // Pixel size the icon is generated at (square).
  static int SizeOf(IconKind kind);
};

}  // namespace engine
