// Transforms: axis and Euler conventions, local/world round trips, re-parenting, look rotations.
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Scene.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::ExpectSameRotation;
using coretest::ExpectVec;
using engine::Transform;

// Pins down the rotation conventions and how local and world poses relate through a hierarchy,
// including the reuse of world matrices between asks. Forward is +Z, right is +X and up is +Y, and
// the expected values further down build on that. Local values are set on single objects, and
// world values follow from combining them with those of the parents, so a parent's change must
// show in its children. Most checks allow a small tolerance; the matrix comparisons at the end are
// exact.
TEST(TransformConventions, SingleAxisTurns) {
  struct Case {
    const char* name;
    glm::vec3 euler;
    glm::vec3 forward, right, up;
  };
  const Case cases[] = {
      {"identity", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"positive yaw turns +Z toward +X", {0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {"negative yaw turns +Z toward -X", {0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"positive pitch turns the nose down", {90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"roll about forward", {0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"half yaw", {0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the rotation outright and does not add to it, so one object can serve all cases without
    // earlier ones leaking in.
    o->transform().SetEulerAngles(c.euler);
    ExpectVec(o->transform().forward(), c.forward);
    ExpectVec(o->transform().right(), c.right);
    ExpectVec(o->transform().up(), c.up);
  }
}

TEST(TransformConventions, EulerAppliesZThenXThenY) {
  // Three different angles, so that a swapped order gives a different rotation. In the product
  // below the rightmost factor acts on a vector first, which means z, then x, then y.
  const glm::vec3 e(30, 50, 70);
  const glm::quat byHand = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
                           glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
  ExpectSameRotation(Transform::Euler(e), byHand);
  // Roll then yaw: up goes to -X by the roll, then to +Z by the yaw. The other order would give -X.
  ExpectVec(Transform::Euler({0, 90, 90}) * glm::vec3(0, 1, 0), {0, 0, 1});
  // Pitch then yaw: the nose goes down first, the yaw leaves it pointing down.
  ExpectVec(Transform::Euler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
}

TEST(TransformConventions, EulerRoundTrips) {
  // Includes pitches of 90 and -90, where yaw and roll turn about the same axis and many angle
  // triples describe one rotation. That is why the loop compares rotations and not angles.
  const glm::vec3 angles[] = {{0, 0, 0},    {10, 20, 30},    {-10, -20, -30}, {80, 170, 260},
                              {300, 45, 5}, {89.5f, 10, 20}, {90, 30, 0},     {-90, 30, 0},
                              {90, 30, 40}, {0, 359, 0},     {45, 180, 180}};
  for (const glm::vec3& a : angles) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    const glm::quat q = Transform::Euler(a);
    const glm::vec3 back = Transform::ToEuler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      // The upper bound is strict: adding 360 to a tiny negative angle can round to exactly 360 in
      // float, which must not come back.
      EXPECT_LT(back[i], 360.0f);
    }
    ExpectSameRotation(Transform::Euler(back), q);
  }
  // Plain angles come back as they went in (wrapped into [0, 360)).
  ExpectVec(Transform::ToEuler(Transform::Euler({10, 20, 30})), {10, 20, 30}, 1e-3f);
  ExpectVec(Transform::ToEuler(Transform::Euler({-10, -20, -30})), {350, 340, 330}, 1e-3f);
}

TEST(TransformSpace, WorldAndLocalRoundTripThroughParents) {
  engine::Scene scene;
  engine::SceneObject* p = scene.CreateObject("P");
  engine::SceneObject* c = p->AddChild("C");
  engine::SceneObject* g = c->AddChild("G");
  p->transform().SetLocalPosition({1, 2, 3});
  p->transform().SetLocalEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  // The offset (1, 0, 0) is doubled by the parent's scale, turned to (0, 0, -2) by its yaw and
  // moved by (1, 2, 3), which gives (1, 2, 1).
  c->transform().SetLocalPosition({1, 0, 0});
  // Parent yaw 90 maps local +X to world -Z, scaled by 2.
  ExpectVec(c->transform().position(), {1, 2, 1});
  ExpectVec(c->transform().forward(), {1, 0, 0});
  ExpectVec(c->transform().lossyScale(), {2, 2, 2});

  c->transform().SetLocalEulerAngles({90, 0, 0});
  g->transform().SetLocalPosition({0, 0, 1});
  // G sits one local unit ahead of C: C's forward is down (pitch) inside a yawed parent.
  ExpectVec(g->transform().position(), c->transform().position() + glm::vec3(0, -2, 0));

  const glm::vec3 target(-4, 7, 0.5f);
  // A world position has to be taken back through the scale, rotation and position of both
  // ancestors before it is stored as a local one.
  g->transform().SetPosition(target);
  ExpectVec(g->transform().position(), target);
  const glm::quat wr = Transform::Euler({15, 25, 35});
  g->transform().SetRotation(wr);
  ExpectSameRotation(g->transform().rotation(), wr);
  ExpectVec(g->transform().eulerAngles(), {15, 25, 35}, 1e-3f);
  // World rotation is the chain of local rotations with the root leftmost; P has no parent, so its
  // world rotation is also its local one.
  ExpectSameRotation(g->transform().rotation(),
                     p->transform().rotation() * c->transform().localRotation() * g->transform().localRotation());

  const glm::vec3 pt(0.3f, -1.2f, 4.0f);
  ExpectVec(g->transform().InverseTransformPoint(g->transform().TransformPoint(pt)), pt);
  ExpectVec(g->transform().InverseTransformDirection(g->transform().TransformDirection(pt)), pt);
  ExpectVec(p->transform().TransformPoint({0, 0, 0}), {1, 2, 3});
  // The point is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by (1, 2, 3).
  ExpectVec(p->transform().TransformPoint({0, 0, 1}), {3, 2, 3});
}

TEST(TransformSpace, SetParentKeepsTheWorldPoseOrTheLocalPose) {
  for (bool worldStays : {true, false}) {
    SCOPED_TRACE(worldStays ? "world pose stays" : "local pose stays");
    engine::Scene scene;
    engine::SceneObject* a = scene.CreateObject("A");
    a->transform().SetLocalPosition({5, 0, 0});
    a->transform().SetLocalEulerAngles({0, 90, 0});
    // The scale is even on purpose: an uneven one on a rotated parent can shear its children,
    // which a local position, rotation and scale cannot undo.
    a->transform().SetLocalScale({2, 2, 2});
    engine::SceneObject* o = scene.CreateObject("O");
    o->transform().SetLocalPosition({1, 2, 3});
    o->transform().SetLocalEulerAngles({10, 20, 30});
    o->transform().SetLocalScale({3, 3, 3});
    const glm::vec3 wp = o->transform().position();
    const glm::quat wr = o->transform().rotation();
    const glm::vec3 lp = o->transform().localPosition();

    o->SetParent(a, worldStays);
    if (worldStays) {
      ExpectVec(o->transform().position(), wp);
      ExpectSameRotation(o->transform().rotation(), wr);
      ExpectVec(o->transform().lossyScale(), {3, 3, 3});
      // The world scale of 3 under a parent scaled by 2 needs a local scale of 3 / 2 = 1.5.
      ExpectVec(o->transform().localScale(), {1.5f, 1.5f, 1.5f});
    } else {
      ExpectVec(o->transform().localPosition(), lp);
      ExpectVec(o->transform().localScale(), {3, 3, 3});
    }
    // And back out to the root.
    const glm::vec3 wp2 = o->transform().position();
    const glm::quat wr2 = o->transform().rotation();
    // A null parent makes the object a root again. The pose is read anew just before, because in
    // the local case the first re-parenting moved the object in the world.
    o->SetParent(nullptr, true);
    ExpectVec(o->transform().position(), wp2);
    ExpectSameRotation(o->transform().rotation(), wr2);
  }
}

TEST(TransformSpace, LookRotationAndLookAt) {
  // Several of these are not unit length, so LookRotation has to normalize. The last points almost
  // straight down, where the level right axis is close to undefined.
  const glm::vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, -1, 0.001f}};
  for (const glm::vec3& d : dirs) {
    SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
    const glm::quat q = Transform::LookRotation(d);
    ExpectVec(q * glm::vec3(0, 0, 1), glm::normalize(d), 1e-3f);
    const glm::vec3 right = q * glm::vec3(1, 0, 0);
    EXPECT_NEAR(right.y, 0.0f, 1e-3f) << "no roll: right stays level";
    EXPECT_GE((q * glm::vec3(0, 1, 0)).y, -1e-3f) << "up stays on the upper side";
  }
  // Straight up with the default up vector still gives a valid rotation that looks up.
  ExpectVec(Transform::LookRotation({0, 1, 0}) * glm::vec3(0, 0, 1), {0, 1, 0}, 1e-3f);
  // A zero vector has no direction and gives the identity, written here with w first.
  ExpectSameRotation(Transform::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));
  ExpectSameRotation(Transform::LookRotation({1, 0, 0}), Transform::Euler({0, 90, 0}));
  // Looking equally down and ahead is a pitch of +45, in line with positive pitch turning the nose
  // down.
  ExpectSameRotation(Transform::LookRotation({0, -1, 1}), Transform::Euler({45, 0, 0}));

  engine::Scene scene;
  engine::SceneObject* p = scene.CreateObject("P");
  p->transform().SetLocalEulerAngles({0, 45, 0});
  engine::SceneObject* eye = p->AddChild("Eye");
  eye->transform().SetPosition({1, 1, 1});
  // The argument is a world point, not a direction: from (1, 1, 1) it lies straight along +Z. The
  // parent's yaw of 45 has to be cancelled out in the local rotation.
  eye->transform().LookAt({1, 1, 11});
  ExpectVec(eye->transform().forward(), {0, 0, 1}, 1e-3f);
  ExpectVec(eye->transform().position(), {1, 1, 1});
}

TEST(TransformSpace, VersionBumpsOnLocalChangesOnly) {
  engine::Scene scene;
  engine::SceneObject* p = scene.CreateObject("P");
  engine::SceneObject* c = p->AddChild("C");
  const uint32_t v0 = c->transform().version();
  p->transform().SetLocalPosition({1, 0, 0});
  // The parent's move changes the child's world position but not its version, so code that keeps a
  // world pose must watch the ancestors' versions as well.
  EXPECT_EQ(c->transform().version(), v0);
  c->transform().SetLocalPosition({0, 1, 0});
  c->transform().SetLocalRotation(Transform::Euler({0, 10, 0}));
  c->transform().SetLocalScale({2, 2, 2});
  // Each of the three setters adds exactly one.
  EXPECT_EQ(c->transform().version(), v0 + 3);
}

TEST(TransformSpace, TranslateAndRotateHelpers) {
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  o->transform().SetEulerAngles({0, 90, 0});
  // With the object facing +X, a move in local space would have ended at (1, 0, 0).
  o->transform().Translate({0, 0, 1});  // world delta
  ExpectVec(o->transform().position(), {0, 0, 1});
  // Applied in the object's own axes. A pitch about the world X axis would leave forward at +X,
  // since forward already lies along that axis.
  o->transform().Rotate({90, 0, 0});  // local pitch after the yaw: nose down
  ExpectVec(o->transform().forward(), {0, -1, 0});
  ExpectVec(o->transform().right(), {0, 0, -1});
}

TEST(TransformSpace, WorldMatricesAskedAgainFollowEveryChangeSinceTheLastAsk) {
  // World matrices are kept between asks while nothing changes; each kind of change in between
  // must show in the next answer, bit for bit what a fresh working-out gives.
  engine::Scene scene;
  engine::SceneObject* a = scene.CreateObject("A");
  engine::SceneObject* b = scene.CreateObject("B");
  engine::SceneObject* mid = a->AddChild("Mid");
  engine::SceneObject* leaf = mid->AddChild("Leaf");
  leaf->transform().SetLocalPosition({0, 0, 1});
  b->transform().SetLocalPosition({0, 5, 0});
  struct Case {
    const char* name;
    std::function<void()> change;
    glm::vec3 leafAt;
  };
  // The cases run in order on the same objects, each starting from what the previous one left. The
  // leaf's offset (0, 0, 1) lands at (2, 0, 1) when A moves, and Mid's yaw swings it to +X, giving
  // (3, 0, 0). A's scale doubles the offset but not A's position: 2 + 2 = 4. Under B the offset is
  // 1 again, at height 5.
  const Case cases[] = {
      {"the grandparent moves",
       [&] {
         a->transform().SetLocalPosition({2, 0, 0});
       },
       {2, 0, 1}},
      {"the parent turns",
       [&] {
         mid->transform().SetLocalRotation(Transform::Euler({0, 90, 0}));
       },
       {3, 0, 0}},
      {"the grandparent grows", [&] { a->transform().SetLocalScale(glm::vec3(2.0f)); }, {4, 0, 0}},
      {"the parent moves under another object", [&] { mid->SetParent(b, false); }, {1, 5, 0}},
      {"an object off the chain moves: the chain keeps its matrices",
       [&] {
         // Mid now hangs under B, so a link still held to its old parent A would show up as a
         // moved leaf.
         a->transform().SetLocalPosition({7, 0, 0});
       },
       {1, 5, 0}},
      {"the leaf itself moves",
       [&] {
         leaf->transform().SetLocalPosition({0, 0, 2});
       },
       {2, 5, 0}},
      {"an object comes and goes elsewhere",
       [&] {
         engine::SceneObject* other = scene.CreateObject("Other");
         scene.DestroyImmediate(other);
       },
       {2, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Asking before the change makes sure there is a kept matrix that the change has to
    // invalidate.
    const glm::mat4 before = leaf->transform().localToWorldMatrix();
    EXPECT_EQ(leaf->transform().localToWorldMatrix(), before);  // asked again: the same
    c.change();
    ExpectVec(leaf->transform().position(), c.leafAt);
    ExpectVec(leaf->transform().TransformPoint({0, 0, 0}), c.leafAt);
    ExpectVec(leaf->transform().InverseTransformPoint(c.leafAt), {0, 0, 0});
    // A fresh working-out, root first, for the cached answer to match bit for bit.
    glm::mat4 fresh = leaf->transform().localMatrix();
    // Each parent goes on the left, so a point passes through the leaf's matrix first. With exact
    // equality even the grouping of the products can count, since float rounding may differ
    // between groupings.
    for (const Transform* p = leaf->transform().parent(); p; p = p->parent()) fresh = p->localMatrix() * fresh;
    EXPECT_EQ(leaf->transform().localToWorldMatrix(), fresh);
  }
  // A transform made where a freed one stood is asked about as itself.
  for (int i = 0; i < 20; ++i) {
    // Freeing one object and making another right away invites the allocator to reuse the address,
    // though it need not, hence twenty rounds. A matrix remembered by address would then put Fresh
    // at Temp's position, for example (3, 5, 0) in place of (0, 5, 0). Round 0 cannot tell the two
    // apart, as both positions are the same.
    engine::SceneObject* o = b->AddChild("Temp");
    o->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
    // This ask also puts Temp's matrix in place to be wrongly found later, so it is needed for
    // more than its own check.
    ExpectVec(o->transform().position(), {static_cast<float>(i), 5, 0});
    scene.DestroyImmediate(o);
    engine::SceneObject* n = b->AddChild("Fresh");
    ExpectVec(n->transform().position(), {0, 5, 0});
    scene.DestroyImmediate(n);
  }
}
