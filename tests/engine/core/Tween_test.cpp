// Tweens: value drivers, easing, callbacks, killing, clocks, rotations, shakes and loops.
#include "engine/core/Tween.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TweenManager.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::ExpectSameRotation;
using coretest::ExpectVec;
using coretest::Journal;
using coretest::Tick;
using engine::Ease;
using engine::Tweens;
using Lines = std::vector<std::string>;

namespace {

// A tween made by FloatTween holds a reference to its Box, so the Box has to outlive each frame in
// which that tween is updated.
struct Box {
  float v = 0.0f;
};

// No start value is passed: the tween gets it through the getter, so a test sets b.v beforehand to
// choose where the drive begins. The ease stays at its default, and the returned handle lets a
// test chain its own settings.
engine::TweenRef FloatTween(Box& b, float end, float duration) {
  return Tweens::To<float>([&b] { return b.v; }, [&b](float x) { b.v = x; }, end, duration);
}

}  // namespace

// The journal records the setter and the callbacks in one list, so their order within a frame can
// be compared as well as their number. The one second is played as four frames of 0.25 s.
TEST(Tween, DrivesAValueThroughGetterAndSetterWithCallbacksInOrder) {
  Journal j;
  engine::Scene scene;
  Box b;
  b.v = 2.0f;
  int updates = 0;
  engine::TweenRef t = Tweens::To<float>([&b] { return b.v; },
                                         [&](float x) {
                                           b.v = x;
                                           j.Add("set");
                                         },
                                         10.0f, 1.0f)
                           .SetEase(Ease::Linear)
                           .OnUpdate([&] {
                             ++updates;
                             j.Add("update");
                           })
                           .OnComplete([&] { j.Add("complete"); });
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(b.v, 2.0f) << "nothing moves before the first frame";
  // Two frames reach 0.5 s of 1 s, so the linear value is 2 + (10 - 2) * 0.5 = 6. Starting from 0
  // instead of the value read through the getter would give 5.
  Tick(scene, 2, 0.25f);
  EXPECT_NEAR(b.v, 6.0f, 1e-4f) << "from the value at start, halfway";
  // Empties the journal of the first two frames, so the comparison below covers just the last two.
  j.Take();
  Tick(scene, 2, 0.25f);
  // Compared exactly, unlike the halfway value: the last frame must give the end value itself, not
  // a sum that rounds close to it.
  EXPECT_EQ(b.v, 10.0f) << "lands exactly on the end value";
  // In each frame the setter runs before the update callback, so the callback sees the new value.
  // The last frame still reports its update before the completion.
  EXPECT_EQ(j.Take(), (Lines{"set", "update", "set", "update", "complete"}));
  EXPECT_FALSE(t.IsActive());
  Tick(scene, 3, 0.25f);
  EXPECT_TRUE(j.lines.empty()) << "nothing after completion";
  // Two frames before the journal was emptied and two after it; the three frames past the end add
  // none.
  EXPECT_EQ(updates, 4);
}

// Out-quad is 1 - (1 - t)^2: at t = 0.5 that is 0.75, and at t = 0.75 it is 1 - 0.0625 = 0.9375.
// The tween is started without SetEase, so a changed default shows up here.
TEST(Tween, DefaultEaseIsOutQuad) {
  engine::Scene scene;
  Box b;
  FloatTween(b, 1.0f, 1.0f);
  Tick(scene, 1, 0.5f);
  EXPECT_NEAR(b.v, 0.75f, 1e-5f);
  Tick(scene, 1, 0.25f);
  EXPECT_NEAR(b.v, 1.0f - 0.25f * 0.25f, 1e-5f);
}

TEST(Tween, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Walks the enum by its integer values, which needs them to be contiguous with Linear first and
  // Flash last. An ease placed outside that range would not be tested here.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::Flash); ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 1.0f), 1.0f, 1e-5f);
    // Out of range input is clamped.
    EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), 2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), -1.0f), 0.0f, 1e-5f);
  }
  // The ends alone can't tell one curve from another, so some eases are also checked at a point
  // inside. In-out-quad gets one point in each half, as its formula changes at 0.5: 2 * 0.25^2 =
  // 0.125, and 1 - 2 * 0.25^2 = 0.875.
  struct Mid {
    Ease e;
    float at, expected;
  };
  for (const Mid& m : {Mid{Ease::Linear, 0.3f, 0.3f}, Mid{Ease::InQuad, 0.5f, 0.25f}, Mid{Ease::OutQuad, 0.5f, 0.75f},
                       Mid{Ease::InOutQuad, 0.25f, 0.125f}, Mid{Ease::InOutQuad, 0.75f, 0.875f},
                       Mid{Ease::InCubic, 0.5f, 0.125f}, Mid{Ease::OutCubic, 0.5f, 0.875f}}) {
    EXPECT_NEAR(engine::Evaluate(m.e, m.at), m.expected, 1e-5f);
  }
}

TEST(Tween, DelayDefersAndTheStartValueIsReadWhenItStarts) {
  engine::Scene scene;
  Box b;
  // The getter would give 0 at this point. The test changes the value before the delay is over to
  // show which of the two the tween starts from.
  FloatTween(b, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Tick(scene, 1, 0.25f);
  EXPECT_EQ(b.v, 0.0f);
  b.v = 4.0f;            // changed during the delay
  Tick(scene, 1, 0.5f);  // 0.25 s past the delay
  // The frame that crosses the end of the delay passes its remainder on: 0.25 + 0.5 - 0.5 leaves
  // 0.25 s of tween time, so the value is 4 + 6 * 0.25 = 5.5. Starting from the old value would
  // give 2.5.
  EXPECT_NEAR(b.v, 4.0f + 6.0f * 0.25f, 1e-4f);
  // Brings the tween's own time to exactly 1 s, so it must finish in this frame.
  Tick(scene, 1, 0.75f);
  EXPECT_EQ(b.v, 10.0f);
}

// Four tweens on three different targets, two of them sharing one transform. Killing by that
// transform must end just those two and let the others run out.
TEST(Tween, KilledByTarget) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  engine::SceneObject* other = scene.CreateObject("Other");
  Tweens::Move(o->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { j.Add("move done"); });
  Tweens::Scale(o->transform(), {3, 3, 3}, 1.0f);
  Tweens::Move(other->transform(), {0, 5, 0}, 1.0f).SetEase(Ease::Linear);
  Box b;
  FloatTween(b, 1.0f, 1.0f).SetTarget(o);  // the object is a different target from its transform
  EXPECT_EQ(Tweens::ActiveCount(), 4);
  Tick(scene, 1, 0.5f);
  // Taken after the tween has already moved the object, so the later comparison shows that it
  // stayed where the kill left it, neither going on nor jumping back.
  const glm::vec3 where = o->transform().position();
  // The count returned is the number of tweens ended: the move and the scale of this transform.
  EXPECT_EQ(Tweens::Kill(&o->transform()), 2);
  // Takes the total to 1.25 s, past the end of the 1 s tweens, so the survivors must be at their
  // end values.
  Tick(scene, 1, 0.75f);
  ExpectVec(o->transform().position(), where);
  EXPECT_TRUE(j.lines.empty()) << "a killed tween does not complete";
  ExpectVec(other->transform().position(), {0, 5, 0});
  EXPECT_EQ(b.v, 1.0f);
  // Null matches no tween, not even as a wildcard for whatever is still running.
  EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

TEST(Tween, KillWithCompleteJumpsToTheEnd) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  // Five seconds is far longer than the 0.1 s ticked here, so reaching the end values can only
  // come from the kills.
  Tweens::LocalMove(o->transform(), {1, 2, 3}, 5.0f).OnComplete([&] { j.Add("done"); });
  Box b;
  engine::TweenRef t = FloatTween(b, 7.0f, 5.0f).OnComplete([&] { j.Add("box done"); });
  EXPECT_EQ(Tweens::Kill(&o->transform(), true), 1);  // never updated yet: still lands on the end
  ExpectVec(o->transform().localPosition(), {1, 2, 3});
  // Gives the second tween one frame, so the two kills cover both states: one tween that was never
  // updated and one already on its way.
  Tick(scene, 1, 0.1f);
  t.Kill(true);
  EXPECT_EQ(b.v, 7.0f);
  // Killing with complete runs the completion callback, once for each tween and in the order of
  // the kills.
  EXPECT_EQ(j.Take(), (Lines{"done", "box done"}));
  t.Kill(true);  // a second kill through a stale handle does nothing
  EXPECT_TRUE(j.lines.empty());
}

TEST(Tween, DiesWithItsTarget) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  coretest::Tag* tag = o->AddComponent<coretest::Tag>(0);
  Tweens::Move(o->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { j.Add("never"); });
  // A component target: the setter would write into freed memory after the destroy.
  Tweens::To<int>([tag] { return tag->value; }, [tag](int v) { tag->value = v; }, 100, 1.0f)
      .SetTarget(tag)
      .OnUpdate([&] { j.Add("tick"); });
  // One frame while the object lives proves that the component's tween was really running; without
  // it the empty journal below would prove little.
  Tick(scene, 1, 0.25f);
  EXPECT_EQ(j.Take(), (Lines{"tick"}));
  scene.Destroy(o);
  // One more second would be enough for both tweens to finish, so silence here means they were
  // dropped with the object and not merely still under way.
  Tick(scene, 4, 0.25f);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, ScaledByDefaultUnscaledOnRequest) {
  struct Case {
    const char* name;
    float timeScale;
    bool unscaled;
    float expected;  // after 0.5 s of real time, 1 s linear tween 0 -> 1
  };
  const Case cases[] = {
      {"scaled, normal speed", 1.0f, false, 0.5f}, {"scaled, half speed", 0.5f, false, 0.25f},
      {"scaled, paused", 0.0f, false, 0.0f},       {"unscaled, half speed", 0.5f, true, 0.5f},
      {"unscaled, paused", 0.0f, true, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    // The time scale is static and shared by the whole program, so each case sets its own before
    // any frame runs.
    engine::Time::timeScale = c.timeScale;
    Box b;
    FloatTween(b, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(c.unscaled);
    // Half a second of real time. At half speed a scaled tween advances 0.25 s and an unscaled one
    // the full 0.5 s; at scale 0 a scaled tween stands still.
    Tick(scene, 5, 0.1f);
    EXPECT_NEAR(b.v, c.expected, 1e-4f);
  }
}

TEST(Tween, RotationTakesTheShortestWay) {
  struct Case {
    const char* name;
    glm::quat from, to;
    float midYaw;  // degrees, world yaw halfway
  };
  // Used as it is and negated: q and -q are the same rotation, but blending towards the one with a
  // negative dot product would take the long way round.
  const glm::quat q350 = engine::Transform::Euler({0, 350, 0});
  // From 10 to 350 degrees the short way is 20 degrees through 0, the long way 340 through 180.
  // From 100 to 260 it is 160 degrees through 180. The gap stays under 180, where neither way
  // would be shorter.
  const Case cases[] = {
      {"across zero", engine::Transform::Euler({0, 10, 0}), q350, 0.0f},
      {"target given as the negated quaternion", engine::Transform::Euler({0, 10, 0}), -q350, 0.0f},
      {"90 to 270 the short way is through 180", engine::Transform::Euler({0, 100, 0}),
       engine::Transform::Euler({0, 260, 0}), 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    engine::SceneObject* o = scene.CreateObject("O");
    o->transform().SetRotation(c.from);
    Tweens::Rotate(o->transform(), c.to, 1.0f).SetEase(Ease::Linear);
    // The end rotation is the same whichever way was taken, so only the halfway pose tells the two
    // ways apart.
    Tick(scene, 1, 0.5f);
    ExpectSameRotation(o->transform().rotation(), engine::Transform::Euler({0, c.midYaw, 0}), 1e-3f);
    Tick(scene, 1, 0.5f);
    ExpectSameRotation(o->transform().rotation(), c.to);
  }
  // Local rotation under a turned parent.
  engine::Scene scene;
  engine::SceneObject* p = scene.CreateObject("P");
  // With the parent turned by 90 degrees, local and world rotation differ, so a tween that wrote
  // the world rotation would fail the local check.
  p->transform().SetRotation(engine::Transform::Euler({0, 90, 0}));
  engine::SceneObject* c = p->AddChild("C");
  Tweens::LocalRotate(c->transform(), engine::Transform::Euler({30, 0, 0}), 0.5f);
  Tick(scene, 1, 0.5f);
  ExpectSameRotation(c->transform().localRotation(), engine::Transform::Euler({30, 0, 0}));
}

TEST(Tween, ShakesReturnToTheOrigin) {
  struct Case {
    const char* name;
    int which;  // 0 position, 1 rotation, 2 scale
    bool fadeOut;
  };
  const Case cases[] = {{"position", 0, true}, {"position, no fade", 0, false},
                        {"rotation", 1, true}, {"rotation, no fade", 1, false},
                        {"scale", 2, true},    {"scale, no fade", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    // The same seed for each case keeps the shakes repeatable, as the thresholds below are checked
    // against random motion.
    engine::Random::Seed(7);
    engine::SceneObject* o = scene.CreateObject("O");
    // Position and rotation are set on the object below, but scale is not: the scale cases rely on
    // a new object having scale one on each axis.
    const glm::vec3 pos(1, 2, 3), scale(1, 1, 1);
    const glm::quat rot = engine::Transform::Euler({0, 30, 0});
    o->transform().SetLocalPosition(pos);
    o->transform().SetLocalRotation(rot);
    const glm::vec3 strength(0.5f, 0.5f, 0.5f);
    const float duration = 1.0f;
    if (c.which == 0) Tweens::ShakePosition(o->transform(), duration, strength, 10, 90.0f, c.fadeOut);
    if (c.which == 1) Tweens::ShakeRotation(o->transform(), duration, glm::vec3(20.0f), 10, 90.0f, c.fadeOut);
    if (c.which == 2) Tweens::ShakeScale(o->transform(), duration, strength, 10, 90.0f, c.fadeOut);
    // Offset from the origin per frame, in metres (or degrees for rotation).
    auto offset = [&]() -> float {
      if (c.which == 0) return glm::length(o->transform().localPosition() - pos);
      if (c.which == 2) return glm::length(o->transform().localScale() - scale);
      // The absolute value treats q and -q as the same rotation. Rounding can lift the dot product
      // of two unit quaternions slightly above 1, where acos would give NaN, hence the cap.
      const float d = std::min(1.0f, std::abs(glm::dot(o->transform().localRotation(), rot)));
      return glm::degrees(2.0f * std::acos(d));
    };
    // The strength applies per axis, so the longest offset has all three at full strength: sqrt(3)
    // times it, about 0.866 for 0.5 and 34.6 degrees for 20.
    const float limit = c.which == 1 ? 20.0f * 1.7321f : 0.5f * 1.7321f;
    float largest = 0.0f, last = 0.0f, previous = 0.0f;
    for (int i = 0; i < 100; ++i) {
      Tick(scene, 1, duration / 100.0f);
      // After the last pass this holds the offset of the frame before the end, which the check on
      // easing back needs.
      previous = last;
      last = offset();
      largest = std::max(largest, last);
      EXPECT_LE(last, limit + 1e-3f) << "frame " << i;
    }
    EXPECT_GT(largest, limit * 0.2f) << "it did shake";
    EXPECT_NEAR(last, 0.0f, 1e-3f) << "back at the origin";
    // It eases back rather than snapping: one frame before the end it is already close.
    EXPECT_LT(previous, limit * 0.25f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST(Tween, Loops) {
  struct Case {
    const char* name;
    int loops;
    engine::LoopType type;
    std::vector<float> expected;  // value after each 0.5 s frame, 1 s linear tween 0 -> 10
    bool completes;
  };
  // A frame that lands on the end of a loop shows the next loop's start: restart reads 0 at 1 s
  // and 2 s, and 10 only when the third loop ends. Incremental adds the range again each loop, so
  // two loops end at 20. The finite cases repeat their last value for one frame after the end, and
  // -1 never completes.
  const Case cases[] = {
      {"restart", 3, engine::LoopType::Restart, {5, 0, 5, 0, 5, 10, 10}, true},
      {"yoyo", 2, engine::LoopType::Yoyo, {5, 10, 5, 0, 0}, true},
      {"incremental", 2, engine::LoopType::Incremental, {5, 10, 15, 20, 20}, true},
      {"forever", -1, engine::LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 5, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    Box b;
    int completions = 0;
    FloatTween(b, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    std::vector<float> got;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      Tick(scene, 1, 0.5f);
      // Rounded to thousandths so that small float errors don't break the exact comparison of the
      // lists.
      got.push_back(std::round(b.v * 1000.0f) / 1000.0f);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(completions, c.completes ? 1 : 0);
    EXPECT_EQ(Tweens::ActiveCount(), c.completes ? 0 : 1);
  }
}

TEST(Tween, StaleHandlesNeverTouchATweenThatReusedTheSlot) {
  engine::Scene scene;
  Box a, b;
  // Lasts 0.1 s, so the two frames below finish it and leave its handle stale before the second
  // tween is made.
  engine::TweenRef first = FloatTween(a, 1.0f, 0.1f);
  Tick(scene, 2, 0.1f);
  EXPECT_FALSE(first.IsActive());
  engine::TweenRef second = FloatTween(b, 1.0f, 1.0f).SetEase(Ease::Linear);
  first.Kill();
  first.SetDelay(100.0f).SetEase(Ease::InQuad).OnComplete([] { FAIL(); });
  EXPECT_TRUE(second.IsActive());
  Tick(scene, 1, 0.5f);
  // Shows that the stale settings did not get through: with the delay of 100 s the value would
  // still be 0, and with InQuad it would be 0.25.
  EXPECT_NEAR(b.v, 0.5f, 1e-4f);
  // A default-made handle refers to no tween, and calls on it must be harmless too.
  engine::TweenRef none;
  none.Kill();
  EXPECT_FALSE(none.IsActive());
}

TEST(Tween, CallbacksMayKillOrStartTweens) {
  Journal j;
  engine::Scene scene;
  Box a, b, c;
  engine::TweenRef self;
  // The update callback kills its own tween: its captures must stay valid while it runs.
  std::string tag = "killer";
  // The handle is captured by reference because it is assigned only after the callback has been
  // built. The string is captured by copy, so it lives inside the callback itself.
  self = FloatTween(a, 1.0f, 1.0f).OnUpdate([&j, &self, tag] {
    self.Kill();
    j.Add(tag);  // reads the capture after the kill
  });
  // The setter kills every tween on a key, its own included.
  int key = 0;
  // Only the address of key matters, as the identity to kill by; its value is never read.
  Tweens::To<float>([&b] { return b.v; },
                    [&b, &key, &j](float v) {
                      b.v = v;
                      Tweens::Kill(&key);
                      j.Add("setter");
                    },
                    1.0f, 1.0f)
      .SetTargetKey(&key);
  // The completion callback chains the next tween.
  FloatTween(c, 1.0f, 0.25f).OnComplete([&] {
    j.Add("chain");
    FloatTween(c, 0.0f, 0.25f).OnComplete([&j] { j.Add("chain done"); });
  });
  Tick(scene, 1, 0.25f);
  // The tweens are updated in the order they were made. The two that kill themselves appear once
  // each, and in no later frame.
  EXPECT_EQ(j.Take(), (Lines{"killer", "setter", "chain"}));
  // The chained tween starts from the 1 that c has reached and needs one more frame of 0.25 s to
  // finish.
  Tick(scene, 1, 0.25f);
  EXPECT_EQ(j.Take(), (Lines{"chain done"}));
  Tick(scene, 2, 0.25f);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, DelayCallsBackOnce) {
  engine::Scene scene;
  int calls = 0;
  Tweens::Delay(0.5f, [&] { ++calls; });
  // 0.4 s in all, still short of the delay. The next three frames reach 1 s, so the call comes in
  // the first of them and the other two must not repeat it.
  Tick(scene, 2, 0.2f);
  EXPECT_EQ(calls, 0);
  Tick(scene, 3, 0.2f);
  EXPECT_EQ(calls, 1);
}

TEST(Tween, TransformShortcutsReachTheirTargets) {
  engine::Scene scene;
  engine::SceneObject* p = scene.CreateObject("P");
  // The parent's offset separates world from local position: if Move wrote the local one, the
  // object would end at x = 101 in the world instead of 1.
  p->transform().SetPosition({100, 0, 0});
  engine::SceneObject* o = p->AddChild("O");
  Tweens::Move(o->transform(), {1, 2, 3}, 0.5f);
  Tweens::Scale(o->transform(), {2, 3, 4}, 0.5f);
  Tweens::Rotate(o->transform(), engine::Transform::Euler({0, 45, 0}), 0.5f);
  engine::SceneObject* q = scene.CreateObject("Q");
  Tweens::LocalMove(q->transform(), {4, 5, 6}, 0.5f);
  Tick(scene, 3, 0.25f);
  ExpectVec(o->transform().position(), {1, 2, 3});
  ExpectVec(o->transform().localScale(), {2, 3, 4});
  ExpectSameRotation(o->transform().rotation(), engine::Transform::Euler({0, 45, 0}));
  ExpectVec(q->transform().localPosition(), {4, 5, 6});
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, IntegerAndVectorValues) {
  engine::Scene scene;
  int n = 0;
  glm::vec3 v(0);
  // An int is driven through the same template as floats and vectors. Halfway from 0 to 10 is
  // exactly 5, so the check does not depend on how fractions are rounded.
  Tweens::To<int>([&n] { return n; }, [&n](int x) { n = x; }, 10, 1.0f).SetEase(Ease::Linear);
  Tweens::To<glm::vec3>([&v] { return v; }, [&v](glm::vec3 x) { v = x; }, glm::vec3(2, 4, 6), 1.0f)
      .SetEase(Ease::Linear);
  Tick(scene, 1, 0.5f);
  EXPECT_EQ(n, 5);
  ExpectVec(v, {1, 2, 3});
  Tick(scene, 1, 0.5f);
  EXPECT_EQ(n, 10);
  ExpectVec(v, {2, 4, 6});
}
