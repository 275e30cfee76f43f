#pragma once
// One point of a level's walking path. ControlType: 0 corner (no handles), 1 Bezier handles kept
// symmetric, 2 Bezier handles independent; a file value outside 0..2 reads as 0. Handles are
// offsets from the point and are ignored for a corner.
#include <cstddef>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/spline/Spline.h"

struct PathPoint {
  int ControlType = 0;
  float PositionWorldX = 0.0f;
  float PositionWorldY = 0.0f;
  float PositionWorldZ = 0.0f;
  float ControlFirstWorldX = 0.0f;
  float ControlFirstWorldY = 0.0f;
  float ControlFirstWorldZ = 0.0f;
  float ControlSecondWorldX = 0.0f;
  float ControlSecondWorldY = 0.0f;
  float ControlSecondWorldZ = 0.0f;

  PathPoint() = default;
  PathPoint(int controlType, const glm::vec3& position, const glm::vec3& controlFirst = glm::vec3(0.0f),
            const glm::vec3& controlSecond = glm::vec3(0.0f));
  // From point `index` of a spline. With useWorld the position is taken in world space through
  // the spline's transform and the handles turned (and scaled) with it; otherwise as stored.
  PathPoint(const engine::Spline& spline, size_t index, bool useWorld);

  glm::vec3 GetPosition() const { return {PositionWorldX, PositionWorldY, PositionWorldZ}; }
  glm::vec3 GetControlFirst() const { return {ControlFirstWorldX, ControlFirstWorldY, ControlFirstWorldZ}; }
  glm::vec3 GetControlSecond() const { return {ControlSecondWorldX, ControlSecondWorldY, ControlSecondWorldZ}; }

  // The spline point this record describes (handles dropped for a corner).
  engine::SplinePoint ToSplinePoint() const;

  // 0, 1 or 2; anything else is a corner.
  static int SanitisedControlType(int value) { return value == 1 || value == 2 ? value : 0; }
};

void ReadJson(engine::JsonReader& r, PathPoint& p);
nlohmann::json ToJson(const PathPoint& p);
