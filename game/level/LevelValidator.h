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
// Errors make a level unplayable or wrong; warnings are design advice. The game runs the same
// checks on every level it loads and refuses one with errors, as it refuses an unreadable file.
//
// Whatever the roles, a level must also stay within what one frame can carry: counts of camps,
// objects and enemies, and positions, rotations and scales that are finite numbers of sensible
// size (Limits below). A validator given no role table checks only that and the reading; the
// run's rules (stop positions, enemies, the boss) need the roles.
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

    // What a frame can carry. The shipped levels hold at most 7 enemy camps, 8 objects in a camp,
    // 107 scenery pieces, 28 enemies and 11 path points, within 250 m of the origin, with
    // scales from 0.6 to 320.
    int maxEnemyCamps = 32;
    int maxObjectsPerCamp = 64;
    int maxEnvPrefabs = 1000;
    int maxEnemies = 200;  // enemies and bosses of the whole level
    int maxPathPoints = 500;
    float maxCoordinate = 5000.0f;  // metres from the level origin, any axis, for every position
    float minScale = 0.01f;         // each axis, either sign
    float maxScale = 1000.0f;
  };

  explicit LevelValidator(RoleOf roleOf) : roleOf_(std::move(roleOf)) {}
  LevelValidator(RoleOf roleOf, Limits limits) : roleOf_(std::move(roleOf)), limits_(limits) {}

  LevelReport ValidateText(const std::string& text, const std::string& file) const;
  LevelReport ValidateJson(const nlohmann::json& json, const std::string& file) const;

 private:
  RoleOf roleOf_;
  Limits limits_;
};
