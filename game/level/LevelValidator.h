#pragma once
// Checks a level description against the rules the run depends on, and says what is wrong.
//
// Layout the checks expect (docs/levels.md explains it for designers):
// - the path starts at the level origin, where the player stands when the level spawns;
// - the player fights the first enemy camp from the start, so that camp holds no stop position
//   and at least one enemy; every later enemy camp holds exactly one stop position, on the path,
//   where the player stops to fight it, and the finish camp holds the last one: as many stop
//   positions as enemy camps, in walking order, none at the start;
// - enemies stand ahead of the spot the player fights them from, off the path itself;
// - a boss level has its boss in the last enemy camp, and a level with a boss says IsBoss.
//
// Errors make a level unplayable or wrong; warnings are design advice.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

enum class LevelTemplateRole { Scenery, StopPosition, Enemy, Boss, Princess, Hazard };

struct LevelIssue {
  bool error = true;
  std::string where;  // "EnemiesCamps[2].Prefabs[1]" or "" for the whole level
  std::string message;
};

struct LevelReport {
  std::string file;
  std::vector<LevelIssue> issues;
  // Figures of a level that could be read.
  int levelIndex = 0;
  bool isBoss = false;
  int enemyCamps = 0;
  int enemies = 0;
  int stopPositions = 0;
  float pathLength = 0.0f;  // metres

  int errorCount() const;
  int warningCount() const;
  bool ok() const { return errorCount() == 0; }
  // One line per issue, then a summary line.
  std::string ToText() const;
};

class LevelValidator {
 public:
  // Role of a template key, or nullopt for an unknown key.
  using RoleOf = std::function<std::optional<LevelTemplateRole>(const std::string& key)>;

  // Design limits, metres.
  struct Limits {
    float minStopDistanceFromStart = 4.0f;  // the player must not begin inside a stop trigger
    float maxStopGapFromPath = 1.0f;        // a stop position must lie on the path
    float minEnemyGapFromPath = 1.0f;       // enemies stand beside the path, not on it
    float nearestEnemyAhead = 12.0f;        // advised distance band from the fighting spot
    float farthestEnemyAhead = 25.0f;
    float bossFarthestAhead = 32.0f;  // the boss may stand a little farther back
  };

  explicit LevelValidator(RoleOf roleOf) : roleOf_(std::move(roleOf)) {}
  LevelValidator(RoleOf roleOf, Limits limits) : roleOf_(std::move(roleOf)), limits_(limits) {}

  LevelReport ValidateText(const std::string& text, const std::string& file) const;
  LevelReport ValidateJson(const nlohmann::json& json, const std::string& file) const;

 private:
  RoleOf roleOf_;
  Limits limits_;
};
