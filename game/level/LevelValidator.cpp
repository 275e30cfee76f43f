/*
 * Checks a level description and gathers the problems into one report instead of stopping at the
 * first. Text is parsed and handed to the JSON check, which turns reading errors into issues,
 * tests the size limits and then, if a role lookup is given, goes through the path, the scenery
 * and the camps. A level that cannot be read or exceeds the limits returns early, so the later
 * rules work on bounded counts and finite coordinates. The camp loop carries the last stop and the
 * fighting spot from one camp to the next, so it has to run in walking order.
 */
#include "game/level/LevelValidator.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/spline/Spline.h"
#include "game/level/LevelJsonObject.h"

namespace {

// The largest floats have 39 digits before the point; snprintf cuts such a text to the 31
// characters that fit.
std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.1f", static_cast<double>(v));
  return buf;
}

// Two decimals are for the lower scale limit: the default 0.01 would read as 0.0 through Fixed.
std::string Fixed2(float v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.2f", static_cast<double>(v));
  return buf;
}

// The index is ignored for the finish camp, for which the camp loops pass one past the last enemy
// camp.
std::string CampName(size_t index, bool finish) {
  return finish ? std::string("FinishCamp") : "EnemiesCamps[" + std::to_string(index) + "]";
}

// Dropping the height lets distances and directions be compared on the ground, whatever the slope
// between two points.
glm::vec3 Flat(glm::vec3 v) {
  v.y = 0.0f;
  return v;
}

// The path as the builder makes it: the points in the "Path" object's space, that object at the
// level origin turned by PathRotation.
struct PathView {
  engine::Spline spline;
  glm::quat rotation{1, 0, 0, 0};

  glm::vec3 PositionAt(float d) const { return rotation * spline.LocalPositionAt(d); }
  glm::vec3 TangentAt(float d) const { return rotation * spline.LocalTangentAt(d); }
  // Distance along the path of the point nearest to p, and how far p is from it.
  float Nearest(const glm::vec3& p, float* gap) const {
    glm::vec3 nearestLocal;
    // The spline knows nothing of the rotation, so the point is turned back into its space first.
    // A rotation keeps lengths, so the gap measured there also holds in level space.
    const glm::vec3 local = glm::inverse(rotation) * p;
    const float along = spline.LocalDistanceOfNearest(local, &nearestLocal);
    if (gap) *gap = glm::length(local - nearestLocal);
    return along;
  }
};

using Fail = std::function<void(std::string, std::string)>;

// Leaves room for quaternions written without normalising: four components of 16 give a squared
// length of only 1024.
constexpr float kMaxRotationComponent = 16.0f;

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Counts, positions, rotations and scales one frame can carry. False (with the failures given)
// when the level is beyond them.
bool WithinFrameLimits(const LevelJsonObject& level, const LevelValidator::Limits& limits,
                       const LevelValidator::RoleOf& roleOf, const Fail& fail) {
  bool ok = true;
  // Remembers the failure and lets the checks go on, so one pass can list several faults.
  auto failHere = [&](std::string where, std::string message) {
    ok = false;
    fail(std::move(where), std::move(message));
  };
  // Exactly the maximum still passes: with the default of 32 enemy camps, 33 is the first count to
  // fail.
  auto count = [&](const std::string& where, size_t n, int max, const char* what) {
    if (n > static_cast<size_t>(max))
      failHere(where, "holds " + std::to_string(n) + " " + what + ", more than the " + std::to_string(max) +
                          " a level may have");
  };
  auto position = [&](const std::string& where, const glm::vec3& p) {
    // Finite has to be asked separately, because a NaN compares false with the bound and would
    // pass the other tests.
    if (!Finite(p) || std::fabs(p.x) > limits.maxCoordinate || std::fabs(p.y) > limits.maxCoordinate ||
        std::fabs(p.z) > limits.maxCoordinate)
      failHere(where, "position (" + Fixed(p.x) + ", " + Fixed(p.y) + ", " + Fixed(p.z) + ") is beyond " +
                          Fixed(limits.maxCoordinate) + " m of the level origin");
  };
  // Rotations are read as written and normalised by the game (a zero one reads as the identity);
  // components far beyond 1 would overflow that normalising.
  auto rotation = [&](const std::string& where, float x, float y, float z, float w) {
    for (float v : {x, y, z, w})
      if (!std::isfinite(v) || std::fabs(v) > kMaxRotationComponent) {
        failHere(where, "rotation (" + Fixed(x) + ", " + Fixed(y) + ", " + Fixed(z) + ", " + Fixed(w) +
                            ") is no quaternion: its components should be near -1 to 1");
        // One message shows all four components, so a second bad one needs no line of its own.
        return;
      }
  };
  auto quat = [&](const std::string& where, const CustomRotation& r) {
    rotation(where, r.LocalRotationX, r.LocalRotationY, r.LocalRotationZ, r.LocalRotationW);
  };
  auto scale = [&](const std::string& where, const glm::vec3& s) {
    // The bounds apply to the absolute value, so a mirrored axis of -1 passes while 0 and -0.005
    // both fall below the default minimum of 0.01.
    for (float v : {s.x, s.y, s.z})
      if (!std::isfinite(v) || std::fabs(v) < limits.minScale || std::fabs(v) > limits.maxScale) {
        failHere(where, "scale (" + Fixed(s.x) + ", " + Fixed(s.y) + ", " + Fixed(s.z) + ") is outside " +
                            Fixed2(limits.minScale) + " to " + Fixed(limits.maxScale));
        return;
      }
  };
  // The bound applies to the sum with the origin: a piece at x 4900 under an origin at x 200 lands
  // at 5100 and fails the default 5000.
  auto prefab = [&](const std::string& where, const LevelEnvPrefab& p, const glm::vec3& origin) {
    position(where, origin + p.LocalPosition.GetPosition());
    quat(where, p.LocalRotation);
    scale(where, p.LocalScale.GetScale());
  };

  count("EnemiesCamps", level.EnemiesCamps.size(), limits.maxEnemyCamps, "enemy camps");
  count("EnvPrefabs", level.EnvPrefabs.size(), limits.maxEnvPrefabs, "scenery pieces");
  count("PathPoints", level.PathPoints.size(), limits.maxPathPoints, "path points");
  if (!ok) return false;  // too many to go through one by one

  for (size_t i = 0; i < level.PathPoints.size(); ++i) {
    const PathPoint& p = level.PathPoints[i];
    const std::string where = "PathPoints[" + std::to_string(i) + "]";
    position(where, p.GetPosition());
    // A corner ignores its handles, so they are not checked. For the other types the handle is an
    // offset, and the bound applies to where it ends.
    if (p.ControlType != 0) {
      position(where + " first handle", p.GetPosition() + p.GetControlFirst());
      position(where + " second handle", p.GetPosition() + p.GetControlSecond());
    }
  }
  quat("PathRotation", level.PathRotation);
  const glm::vec3 envOrigin = level.EnvParentLocalPosition.GetPosition();
  position("EnvParentLocalPosition", envOrigin);
  for (size_t i = 0; i < level.EnvPrefabs.size(); ++i)
    prefab("EnvPrefabs[" + std::to_string(i) + "]", level.EnvPrefabs[i], envOrigin);
  // Without roles every camp object counts as an enemy.
  size_t enemies = 0;
  // The extra pass, with k equal to the number of enemy camps, holds the finish camp to the same
  // limits.
  for (size_t k = 0; k <= level.EnemiesCamps.size(); ++k) {
    const bool finish = k == level.EnemiesCamps.size();
    const Camp& camp = finish ? level.FinishCamp : level.EnemiesCamps[k];
    const std::string campWhere = CampName(k, finish);
    position(campWhere, camp.GetPosition());
    rotation(campWhere, camp.LocalRotationX, camp.LocalRotationY, camp.LocalRotationZ, camp.LocalRotationW);
    count(campWhere + ".Prefabs", camp.Prefabs.size(), limits.maxObjectsPerCamp, "objects");
    // The count has just been reported; going through the objects as well could add messages for
    // each of them.
    if (camp.Prefabs.size() > static_cast<size_t>(limits.maxObjectsPerCamp)) continue;
    for (size_t i = 0; i < camp.Prefabs.size(); ++i) {
      const LevelEnvPrefab& p = camp.Prefabs[i];
      // Relative to the camp, which is itself within the bound.
      prefab(campWhere + ".Prefabs[" + std::to_string(i) + "]", p, glm::vec3(0.0f));
      const auto role = roleOf ? roleOf(p.Name) : std::nullopt;
      // With a role lookup, an unknown name gives nullopt and is not counted here; the template
      // checks in ValidateJson report it.
      if (!roleOf || role == LevelTemplateRole::Enemy || role == LevelTemplateRole::Boss) ++enemies;
    }
  }
  // The total needs its own limit: 32 camps of 64 enemies each would pass the default camp limits
  // and still hold 2048.
  count("", enemies, limits.maxEnemies, roleOf ? "enemies" : "objects in its camps");
  return ok;
}

}  // namespace

int LevelReport::errorCount() const {
  int n = 0;
  for (const LevelIssue& i : issues) n += i.error ? 1 : 0;
  return n;
}

// An issue is either an error or a warning, so what is left after the errors are the warnings.
int LevelReport::warningCount() const {
  return static_cast<int>(issues.size()) - errorCount();
}

// A report with only warnings still ends in OK, as ok() looks at errors alone. For a level that
// could not be read, the figures in the summary keep their zero defaults.
std::string LevelReport::ToText() const {
  std::ostringstream out;
  for (const LevelIssue& i : issues)
    out << (i.error ? "ERROR   " : "WARNING ") << file << (i.where.empty() ? "" : " " + i.where) << ": " << i.message
        << "\n";
  out << file << ": " << (ok() ? "OK" : "FAILED") << " (" << errorCount() << " errors, " << warningCount()
      << " warnings) level " << levelIndex << (isBoss ? " boss" : "") << ", " << enemyCamps << " enemy camps, "
      << enemies << " enemies, " << stopPositions << " stop positions, path " << Fixed(pathLength) << " m\n";
  return out.str();
}

// Text that does not parse gives a report with a single error, worded by the parser if it left a
// message. Otherwise the result is that of ValidateJson.
LevelReport LevelValidator::ValidateText(const std::string& text, const std::string& file) const {
  std::string error;
  auto json = engine::JsonReader::ParseText(text, file, &error);
  if (!json) {
    LevelReport report;
    report.file = file;
    report.issues.push_back({true, "", error.empty() ? "not valid JSON" : error});
    return report;
  }
  return ValidateJson(*json, file);
}

LevelReport LevelValidator::ValidateJson(const nlohmann::json& json, const std::string& file) const {
  LevelReport report;
  report.file = file;
  auto fail = [&](std::string where, std::string message) {
    report.issues.push_back({true, std::move(where), std::move(message)});
  };
  auto warn = [&](std::string where, std::string message) {
    report.issues.push_back({false, std::move(where), std::move(message)});
  };

  // Declared outside the block because it must outlive the capture, which covers the reading
  // alone.
  std::optional<LevelJsonObject> read;
  {
    engine::LogCapture capture;  // wrong-typed fields become issues of the report
    std::string error;
    read = LevelJsonObject::FromJson(json, file, &error);
    // The reader's lines read "JSON: <file>: field ...": the report names the file already.
    const std::string prefix = "JSON: " + file + ": ";
    // Searching backwards from position 0 tests only the start of the line; a message without the
    // prefix is kept whole.
    for (const auto& line : capture.lines())
      if (line.level == engine::LogLevel::Error)
        fail("", line.message.rfind(prefix, 0) == 0 ? line.message.substr(prefix.size()) : line.message);
    if (!read) {
      if (capture.lines().empty()) fail("", error);
      return report;
    }
  }
  const LevelJsonObject& level = *read;
  report.levelIndex = level.LevelIndex;
  report.isBoss = level.IsBoss;
  report.enemyCamps = static_cast<int>(level.EnemiesCamps.size());

  // What a frame can carry comes first: nothing below runs on a level that fails it.
  if (!WithinFrameLimits(level, limits_, roleOf_, fail)) return report;
  if (!roleOf_) return report;  // the run's rules need the roles of the templates

  // Camps must carry the flat pose keys: the game reads nothing else.
  if (json.contains("EnemiesCamps") && json["EnemiesCamps"].is_array())
    for (size_t i = 0; i < json["EnemiesCamps"].size(); ++i)
      if (int n = CountFlatCampKeys(json["EnemiesCamps"][i]); n < 7)
        fail(CampName(i, false),
             "carries " + std::to_string(n) + " of the 7 flat pose keys LocalPositionX .. LocalRotationW");
  if (!json.contains("FinishCamp"))
    fail("", "has no FinishCamp");
  else if (int n = CountFlatCampKeys(json["FinishCamp"]); n < 7)
    fail("FinishCamp", "carries " + std::to_string(n) + " of the 7 flat pose keys LocalPositionX .. LocalRotationW");
  if (level.EnemiesCamps.empty()) fail("", "has no enemy camps: the run would never move or end");

  // The path.
  PathView path;
  // The points stay as stored and the rotation is kept beside them; PathView applies it at each
  // query.
  path.rotation = level.PathRotation.GetRotation();
  for (const PathPoint& p : level.PathPoints) path.spline.AddPoint(p.ToSplinePoint());
  report.pathLength = path.spline.length();
  // Two points on one spot would give no direction to walk in, so the length is tested as well as
  // the count. Without a usable path the checks that measure along it are skipped, which leaves
  // one error here instead of one for each object.
  const bool hasPath = level.PathPoints.size() >= 2 && report.pathLength > 1.0f;
  if (!hasPath)
    fail("PathPoints", "needs at least two points a metre or more apart");
  else if (glm::length(path.PositionAt(0.0f)) > 0.5f)
    warn("PathPoints[0]", "the path starts away from the level origin, where the player spawns");

  // Templates.
  auto roleOf = [&](const LevelEnvPrefab& p, const std::string& where) -> std::optional<LevelTemplateRole> {
    // Reports a missing or unknown name itself, so the callers can treat nullopt as no role and
    // add no second message.
    if (p.Name.empty()) {
      fail(where, "has no template name");
      return std::nullopt;
    }
    auto role = roleOf_ ? roleOf_(p.Name) : std::nullopt;
    if (!role) fail(where, "names the unknown template '" + p.Name + "'");
    return role;
  };
  for (size_t i = 0; i < level.EnvPrefabs.size(); ++i) {
    const std::string where = "EnvPrefabs[" + std::to_string(i) + "]";
    auto role = roleOf(level.EnvPrefabs[i], where);
    // An empty role equals none of these, so a name already reported as unknown is not reported
    // again.
    if (role == LevelTemplateRole::StopPosition || role == LevelTemplateRole::Enemy || role == LevelTemplateRole::Boss)
      fail(where, "'" + level.EnvPrefabs[i].Name + "' belongs in a camp, not in the scenery");
  }

  // Camps, in walking order, with the finish last.
  const size_t campCount = level.EnemiesCamps.size();
  // Farthest stop found so far, in metres along the path; it carries over from camp to camp.
  float previousStop = 0.0f;
  float fightDistance = 0.0f;  // where the player stands for the camp being checked
  // Stays true for the first camp, which is fought from distance 0, the start of the path.
  bool fightKnown = true;
  int bosses = 0;
  for (size_t k = 0; k <= campCount; ++k) {
    const bool finish = k == campCount;
    const Camp& camp = finish ? level.FinishCamp : level.EnemiesCamps[k];
    const std::string campWhere = CampName(k, finish);
    const glm::vec3 campPos = camp.GetPosition();
    const glm::quat campRot = camp.GetRotation();

    // Stop positions of this camp.
    std::vector<float> stops;
    for (size_t i = 0; i < camp.Prefabs.size(); ++i) {
      const std::string where = campWhere + ".Prefabs[" + std::to_string(i) + "]";
      const LevelEnvPrefab& p = camp.Prefabs[i];
      // Asks the role table directly: the enemy loop below visits the same objects and reports
      // unknown names, which would otherwise appear twice.
      if (!roleOf_ || roleOf_(p.Name) != LevelTemplateRole::StopPosition) continue;
      ++report.stopPositions;
      // The stop is counted even without a path, so that the figure in the report stays right.
      if (!hasPath) continue;
      // Objects are placed relative to their camp: turned with it, then shifted. In a camp at (0,
      // 0, 30) turned 90 degrees about Y, an object at (0, 0, 2) stands at (2, 0, 30).
      const glm::vec3 world = campPos + campRot * p.LocalPosition.GetPosition();
      float gap = 0.0f;
      const float along = path.Nearest(world, &gap);
      if (gap > limits_.maxStopGapFromPath)
        fail(where, "stop position is " + Fixed(gap) + " m off the path; the player would walk past it");
      if (along < limits_.minStopDistanceFromStart)
        fail(where, "stop position at " + Fixed(along) + " m from the start: the player would begin inside it");
      // A centimetre of slack absorbs rounding: after a stop at 40 m, one at 39.995 m passes and
      // one at 39.98 m fails.
      if (along + 0.01f < previousStop) fail(where, "stop position comes before the previous camp's on the path");
      // Taking the larger value keeps a misplaced stop from lowering the mark for the camps after
      // it.
      previousStop = std::max(previousStop, along);
      stops.push_back(along);
    }
    // Only the first enemy camp expects none. In a level without enemy camps k is 0 for the finish
    // camp, which still expects one.
    const size_t expectedStops = k == 0 && !finish ? 0 : 1;
    // Stops are gathered only when there is a path, so without one the list is empty and says
    // nothing about the camp.
    if (stops.size() != expectedStops && hasPath)
      fail(campWhere,
           "holds " + std::to_string(stops.size()) + " stop positions, expected " + std::to_string(expectedStops) +
               (k == 0 ? " (the first camp is fought from the start)" : " (the spot the player fights it from)"));
    // A later camp with no stop or with several has no single fighting spot, so the position
    // checks on its enemies are left out.
    if (k > 0) {
      fightKnown = stops.size() == 1;
      if (fightKnown) fightDistance = stops.front();
    }

    // Enemies, the boss and the rest.
    int campEnemies = 0, campBosses = 0, princesses = 0;
    for (size_t i = 0; i < camp.Prefabs.size(); ++i) {
      const std::string where = campWhere + ".Prefabs[" + std::to_string(i) + "]";
      const LevelEnvPrefab& p = camp.Prefabs[i];
      auto role = roleOf(p, where);
      if (role == LevelTemplateRole::Princess) ++princesses;
      if (role != LevelTemplateRole::Enemy && role != LevelTemplateRole::Boss) continue;
      const bool boss = role == LevelTemplateRole::Boss;
      (boss ? campBosses : campEnemies) += 1;
      // Enemies are counted before this point, so the totals stay complete even where their
      // positions cannot be judged.
      if (!hasPath || !fightKnown || finish) continue;
      const glm::vec3 world = campPos + campRot * p.LocalPosition.GetPosition();
      const glm::vec3 from = path.PositionAt(fightDistance);
      const glm::vec3 offset = Flat(world - from);
      glm::vec3 forward = Flat(path.TangentAt(fightDistance));
      // Where the path runs straight up or down, its flat direction is almost zero and normalising
      // would divide by that length; +Z stands in.
      forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
      // The dot product with a unit vector gives the metres ahead along the walking direction.
      // With forward (0, 0, 1) and offset (5, 0, 12), ahead is 12 and the distance 13, within the
      // default band of 12 to 25.
      const float ahead = glm::dot(offset, forward);
      float gap = 0.0f;
      // Measured to the whole path, not just to the fighting spot, so an enemy standing on a later
      // bend is found too. Unlike the offset, this gap includes height.
      path.Nearest(world, &gap);
      if (ahead <= 0.0f) fail(where, "'" + p.Name + "' stands behind the player's fighting spot");
      if (gap < limits_.minEnemyGapFromPath)
        fail(where, "'" + p.Name + "' stands on the path (" + Fixed(gap) + " m from it)");
      const float far = boss ? limits_.bossFarthestAhead : limits_.farthestEnemyAhead;
      const float dist = glm::length(offset);
      // An enemy behind the spot already has its error, so the distance advice is kept for those
      // ahead.
      if (ahead > 0.0f && (dist < limits_.nearestEnemyAhead || dist > far))
        warn(where, "'" + p.Name + "' stands " + Fixed(dist) + " m from the fighting spot (advised " +
                        Fixed(limits_.nearestEnemyAhead) + " to " + Fixed(far) + " m)");
    }
    // Bosses are left out of the reported enemy figure and counted apart.
    report.enemies += campEnemies;
    bosses += campBosses;
    if (finish) {
      if (campEnemies + campBosses > 0)
        warn(campWhere, "enemies in the finish camp never fight: the level ends on arrival");
      if (level.IsBoss && princesses == 0) warn(campWhere, "a boss level without a princess ends without a rescue");
    } else {
      if (princesses > 0) warn(campWhere, "the princess is freed at the last stop; put her in the finish camp");
      if (k == 0 && campEnemies + campBosses == 0)
        fail(campWhere, "the first camp holds no enemy: the run would never start walking");
      else if (campEnemies + campBosses == 0)
        warn(campWhere, "holds no enemies: the player walks on at once");
      const bool last = k + 1 == campCount;
      if (campBosses > 0 && !last) fail(campWhere, "a boss belongs in the last enemy camp");
      // A boss in the last camp of a level without IsBoss passes here and is reported after the
      // loop.
      if (last && level.IsBoss && campBosses != 1)
        fail(campWhere,
             "a boss level needs exactly one boss in its last enemy camp, found " + std::to_string(campBosses));
    }
  }
  // The enemy camps after the first hold one stop each and the finish camp one more, so the counts
  // must match: 3 enemy camps need 2 + 1 = 3 stops.
  if (hasPath && report.stopPositions != report.enemyCamps)
    fail("", std::to_string(report.stopPositions) + " stop positions for " + std::to_string(report.enemyCamps) +
                 " enemy camps: the level would " +
                 (report.stopPositions < report.enemyCamps ? "end before the finish" : "never end"));
  if (bosses > 0 && !level.IsBoss) fail("", "holds a boss but IsBoss is false");
  if (bosses > 1) fail("", "holds " + std::to_string(bosses) + " bosses; the game follows only one");
  return report;
}
