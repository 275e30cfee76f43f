#pragma once
// The arrow kinds the sky consumes: Default, Electro and Magic, each with its skill active.
#include "game/weapon/ArrowRefs.h"

inline bool ArrowHasSkyReaction(const ArrowRefs& arrow) {
  if (!arrow.isFirstSkillActive) return false;
  return arrow.Type == EnumArrowType::Default || arrow.Type == EnumArrowType::Electro ||
         arrow.Type == EnumArrowType::Magic;
}
