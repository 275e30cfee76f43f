#pragma once
// Description of one arrow skill, listed in ArrowSettings.SkillsData.
#include <string>

#include "engine/core/JsonReader.h"
#include "game/weapon/EnumArrowSkills.h"

struct SkillData {
  EnumArrowSkills Type = EnumArrowSkills::None;
  bool isOpenWithArrow = false;    // offered when its arrow kind opens, not in the general sequence
  std::string SkillAnaliticsName;  // rewarded-ad request and analytics name
  std::string Description;         // text of the offer window
};

inline void ReadJson(engine::JsonReader& r, SkillData& d) {
  r.Field("Type", d.Type);
  r.Field("isOpenWithArrow", d.isOpenWithArrow);
  r.Field("SkillAnaliticsName", d.SkillAnaliticsName);
  r.Field("Description", d.Description);
}
