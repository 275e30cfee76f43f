/*
 * Converts path points between the level's own record, the engine's spline points and JSON. The
 * control type is brought into 0 to 2 on the way in and again before the cast to the spline's
 * enum, because the field is public and can change in between. Handles remain offsets from their
 * point in all three forms.
 */
#include "game/level/PathPoint.h"

#include "engine/core/SceneObject.h"
#include "game/level/LevelJsonNumbers.h"

PathPoint::PathPoint(int controlType, const glm::vec3& position, const glm::vec3& controlFirst,
                     const glm::vec3& controlSecond)
    : ControlType(SanitisedControlType(controlType)),
      PositionWorldX(position.x),
      PositionWorldY(position.y),
      PositionWorldZ(position.z),
      ControlFirstWorldX(controlFirst.x),
      ControlFirstWorldY(controlFirst.y),
      ControlFirstWorldZ(controlFirst.z),
      ControlSecondWorldX(controlSecond.x),
      ControlSecondWorldY(controlSecond.y),
      ControlSecondWorldZ(controlSecond.z) {}

PathPoint::PathPoint(const engine::Spline& spline, size_t index, bool useWorld) {
  // An index past the end leaves the defaults: a corner at the origin.
  if (index >= spline.pointCount()) return;
  const engine::SplinePoint& sp = spline.point(index);
  glm::vec3 pos = sp.position, first = sp.controlFirst, second = sp.controlSecond;
  if (useWorld && spline.gameObject()) {
    const glm::mat4 m = spline.gameObject()->transform().localToWorldMatrix();
    // A fourth component of 1 lets the object's translation act on the position, while 0 keeps it
    // off the handles, which are offsets. Under an unturned, unscaled object at x 10, a point at x
    // 2 moves to 12 and a handle of x 1 stays 1.
    pos = glm::vec3(m * glm::vec4(sp.position, 1.0f));
    first = glm::vec3(m * glm::vec4(sp.controlFirst, 0.0f));
    second = glm::vec3(m * glm::vec4(sp.controlSecond, 0.0f));
  }
  *this = PathPoint(static_cast<int>(sp.control), pos, first, second);
}

engine::SplinePoint PathPoint::ToSplinePoint() const {
  engine::SplinePoint sp;
  sp.control = static_cast<engine::SplineControlType>(SanitisedControlType(ControlType));
  sp.position = GetPosition();
  // For a corner, stored handles are left behind and the spline point keeps its defaults.
  if (sp.control != engine::SplineControlType::Absent) {
    sp.controlFirst = GetControlFirst();
    sp.controlSecond = GetControlSecond();
  }
  return sp;
}

void ReadJson(engine::JsonReader& r, PathPoint& p) {
  r.Field("ControlType", p.ControlType);
  // A file value of 7 is 0 from here on, also when the point is written back.
  p.ControlType = PathPoint::SanitisedControlType(p.ControlType);
  r.Field("PositionWorldX", p.PositionWorldX);
  r.Field("PositionWorldY", p.PositionWorldY);
  r.Field("PositionWorldZ", p.PositionWorldZ);
  r.Field("ControlFirstWorldX", p.ControlFirstWorldX);
  r.Field("ControlFirstWorldY", p.ControlFirstWorldY);
  r.Field("ControlFirstWorldZ", p.ControlFirstWorldZ);
  r.Field("ControlSecondWorldX", p.ControlSecondWorldX);
  r.Field("ControlSecondWorldY", p.ControlSecondWorldY);
  r.Field("ControlSecondWorldZ", p.ControlSecondWorldZ);
}

nlohmann::json ToJson(const PathPoint& p) {
  using level_json::Rounded;
  // Rounding touches only the written numbers; the point itself keeps its full precision.
  return {{"ControlType", p.ControlType},
          {"PositionWorldX", Rounded(p.PositionWorldX)},
          {"PositionWorldY", Rounded(p.PositionWorldY)},
          {"PositionWorldZ", Rounded(p.PositionWorldZ)},
          {"ControlFirstWorldX", Rounded(p.ControlFirstWorldX)},
          {"ControlFirstWorldY", Rounded(p.ControlFirstWorldY)},
          {"ControlFirstWorldZ", Rounded(p.ControlFirstWorldZ)},
          {"ControlSecondWorldX", Rounded(p.ControlSecondWorldX)},
          {"ControlSecondWorldY", Rounded(p.ControlSecondWorldY)},
          {"ControlSecondWorldZ", Rounded(p.ControlSecondWorldZ)}};
}
