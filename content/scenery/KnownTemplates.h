#pragma once
// The template keys level files may name, with the part each plays in a level. The level tool
// and its test check every level against this list; docs/levels.md describes each template.
#include <optional>
#include <string>
#include <string_view>

#include "game/level/LevelValidator.h"

namespace content {

struct KnownTemplate {
  const char* key;
  LevelTemplateRole role;
};

inline constexpr KnownTemplate kKnownLevelTemplates[] = {
    // The run.
    {"StopPosition", LevelTemplateRole::StopPosition},
    {"Enemy_Default", LevelTemplateRole::Enemy},
    {"Enemy_Fire", LevelTemplateRole::Enemy},
    {"Enemy_Ice", LevelTemplateRole::Enemy},
    {"Enemy_Electro", LevelTemplateRole::Enemy},
    {"Boss", LevelTemplateRole::Boss},
    {"Princess", LevelTemplateRole::Princess},
    // Things arrows react with.
    {"Water", LevelTemplateRole::Hazard},
    {"Barrel", LevelTemplateRole::Hazard},
    // Scenery.
    {"Ground", LevelTemplateRole::Scenery},
    {"PathStrip", LevelTemplateRole::Scenery},
    {"Tree_1", LevelTemplateRole::Scenery},
    {"Tree_2", LevelTemplateRole::Scenery},
    {"Rock_1", LevelTemplateRole::Scenery},
    {"Rock_2", LevelTemplateRole::Scenery},
    {"Fence", LevelTemplateRole::Scenery},
    {"House", LevelTemplateRole::Scenery},
    {"Bridge", LevelTemplateRole::Scenery},
    {"Tent", LevelTemplateRole::Scenery},
    {"Campfire", LevelTemplateRole::Scenery},
};

inline std::optional<LevelTemplateRole> RoleOfLevelTemplate(std::string_view key) {
  for (const KnownTemplate& t : kKnownLevelTemplates)
    if (key == t.key) return t.role;
  return std::nullopt;
}

}  // namespace content
