#include "engine/spline/Spline.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneObject.h"

using engine::Spline;
using engine::SplineControlType;
using engine::SplinePoint;

namespace {

constexpr float kEps = 1e-4f;

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

// Two corners 0 -> (0,0,10) -> (10,0,10): an L of two straight 10 m legs.
TEST(Spline, CornerPointsMakeStraightLegsMeasuredByDistance) {
  Spline s;
  s.AddCorner({0, 0, 0});
  s.AddCorner({0, 0, 10});
  s.AddCorner({10, 0, 10});
  EXPECT_NEAR(s.length(), 20.0f, kEps);

  struct Case {
    float distance;
    glm::vec3 position;
    glm::vec3 tangent;
  };
  const Case cases[] = {
      {-3.0f, {0, 0, 0}, {0, 0, 1}},                                      // before the start: the start
      {0.0f, {0, 0, 0}, {0, 0, 1}},                                       // a corner end still has a direction
      {4.0f, {0, 0, 4}, {0, 0, 1}},      {10.0f, {0, 0, 10}, {1, 0, 0}},  // at the corner: the way on
      {13.5f, {3.5f, 0, 10}, {1, 0, 0}}, {20.0f, {10, 0, 10}, {1, 0, 0}},
      {99.0f, {10, 0, 10}, {1, 0, 0}},  // beyond the end: the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    glm::vec3 p, t;
    s.LocalPositionAndTangentAt(c.distance, p, t);
    ExpectVec(p, c.position);
    ExpectVec(t, c.tangent);
  }
}

// Symmetric handles: the second handle mirrors the first, the curve passes through the point
// smoothly and a quarter circle is approximated by the 10-part table.
TEST(Spline, SymmetricHandlesMirrorAndBendTheCurve) {
  Spline s;
  s.AddPoint({SplineControlType::BezierSymmetrical, {0, 0, 0}, {0, 0, -5.523f}, {99, 99, 99}});
  s.AddPoint({SplineControlType::BezierSymmetrical, {10, 0, 10}, {-5.523f, 0, 0}, {}});
  ExpectVec(s.point(0).controlSecond, {0, 0, 5.523f});
  ExpectVec(s.point(1).controlSecond, {5.523f, 0, 0});

  // Quarter circle of radius 10 around (10,0,0): length 15.708; chords come out a little short.
  EXPECT_NEAR(s.length(), 15.708f, 0.02f);
  EXPECT_LT(s.length(), 15.708f);
  ExpectVec(s.LocalTangentAt(0.0f), {0, 0, 1});
  ExpectVec(s.LocalTangentAt(s.length()), {1, 0, 0});
  const glm::vec3 mid = s.LocalPositionAt(s.length() * 0.5f);
  EXPECT_NEAR(glm::length(mid - glm::vec3(10, 0, 0)), 10.0f, 0.02f);

  // Exact curve ends and the table agree at the section ends.
  ExpectVec(s.SectionPoint(0, 1.0f), {10, 0, 10});
}

TEST(Spline, IndependentHandlesKeepBothAndCornersDropThem) {
  Spline s;
  s.AddPoint({SplineControlType::BezierIndependent, {0, 0, 0}, {1, 0, 0}, {0, 0, 3}});
  s.AddPoint({SplineControlType::Absent, {0, 0, 10}, {5, 5, 5}, {5, 5, 5}});
  ExpectVec(s.point(0).controlFirst, {1, 0, 0});
  ExpectVec(s.point(0).controlSecond, {0, 0, 3});
  ExpectVec(s.point(1).controlFirst, {0, 0, 0});
  ExpectVec(s.point(1).controlSecond, {0, 0, 0});
  // Handles along the line keep it straight; only the speed along t changes, not the length.
  EXPECT_NEAR(s.length(), 10.0f, kEps);
  ExpectVec(s.LocalPositionAt(7.0f), {0, 0, 7}, 1e-3f);
}

TEST(Spline, WorldLookupsGoThroughTheOwnersTransform) {
  auto owner = std::make_unique<engine::SceneObject>("Path");
  Spline* s = owner->AddComponent<Spline>();
  s->AddCorner({0, 0, 0});
  s->AddCorner({0, 0, 10});
  owner->transform().SetLocalPosition({5, 0, 0});
  owner->transform().SetLocalRotation(engine::Transform::Euler({0, 90, 0}));  // +Z turns to +X

  glm::vec3 p, t;
  s->PositionAndTangentAt(4.0f, p, t);
  ExpectVec(p, {9, 0, 0});
  ExpectVec(t, {1, 0, 0});
  ExpectVec(s->LocalPositionAt(4.0f), {0, 0, 4});
}

TEST(Spline, DegeneratePathsAnswerWithoutFailing) {
  Spline empty;
  EXPECT_EQ(empty.length(), 0.0f);
  ExpectVec(empty.LocalPositionAt(5.0f), {0, 0, 0});
  ExpectVec(empty.LocalTangentAt(5.0f), {0, 0, 1});

  Spline one;
  one.AddCorner({1, 2, 3});
  ExpectVec(one.LocalPositionAt(5.0f), {1, 2, 3});

  Spline same;  // two points in one place
  same.AddCorner({1, 0, 1});
  same.AddCorner({1, 0, 1});
  EXPECT_NEAR(same.length(), 0.0f, kEps);
  ExpectVec(same.LocalPositionAt(1.0f), {1, 0, 1});
  ExpectVec(same.LocalTangentAt(1.0f), {0, 0, 1});
}

TEST(Spline, EditingAPointRebuildsTheTable) {
  Spline s;
  s.AddCorner({0, 0, 0});
  s.AddCorner({0, 0, 10});
  EXPECT_NEAR(s.length(), 10.0f, kEps);
  s.SetPoint(1, {SplineControlType::Absent, {0, 0, 20}, {}, {}});
  EXPECT_NEAR(s.length(), 20.0f, kEps);
  float along = s.LocalDistanceOfNearest({3, 0, 12});
  EXPECT_NEAR(along, 12.0f, kEps);
}
