// The frame loop: clock, fixed steps, time scale and the order of the phases of a frame.
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::Journal;
using coretest::Probe;
using coretest::Tick;
using engine::Time;
using Lines = std::vector<std::string>;

namespace {

// Counts fixed steps even with no journal attached: j stays null until a test sets it, so the
// step-count test reads steps and lastDt and logs nothing.
class Stepper : public engine::SceneSystem {
 public:
  Journal* j = nullptr;
  int steps = 0;
  float lastDt = 0;
  void OnFrameBegin() override { Note("FrameBegin"); }
  void OnFixedStep(float dt) override {
    ++steps;
    lastDt = dt;
    Note("FixedStep");
  }
  void OnLateUpdate() override { Note("SystemLate"); }
  void OnFrameEnd() override { Note("FrameEnd"); }

 private:
  void Note(const char* s) {
    if (j) j->Add(s);
  }
};

// Order -1 puts this system ahead of Stepper, which keeps the default order, although the test
// creates Stepper first.
class Early : public engine::SceneSystem {
 public:
  Journal* j = nullptr;
  int order() const override { return -1; }
  void OnFrameBegin() override {
    if (j) j->Add("EarlyBegin");
  }
};

// StartCoroutine runs a routine up to its first wait at once. Waiting before the Add therefore
// means the first line is written by a frame, not by the start.
engine::Routine NoteEachFrame(Journal* j) {
  while (true) {
    co_await engine::NextFrame();
    j->Add("Routine");
  }
}

// Samples the clock from inside a fixed step. Both pointers are dereferenced unchecked, so they
// must be set before the first Tick.
class Fixed : public engine::Component {
  ENGINE_COMPONENT(Fixed)
 public:
  float* seen = nullptr;
  bool* flag = nullptr;

 protected:
  void FixedUpdate() override {
    *seen = Time::deltaTime;
    *flag = Time::inFixedStep;
  }
};

}  // namespace

TEST(FrameLoop, ClockAdvancesScaledAndUnscaled) {
  engine::Scene scene;
  EXPECT_EQ(Time::frameCount, 0);
  EXPECT_EQ(Time::time, 0.0);
  // Set after the scene exists, because constructing a scene resets the scale to 1. Three frames
  // of 0.1 s then give 0.3 s unscaled and 0.15 s scaled.
  Time::timeScale = 0.5f;
  Tick(scene, 3, 0.1f);
  EXPECT_EQ(Time::frameCount, 3);
  EXPECT_NEAR(Time::unscaledTime, 0.3, 1e-6);
  EXPECT_NEAR(Time::time, 0.15, 1e-6);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.1f);
  engine::Scene fresh;  // a new scene starts a new clock
  EXPECT_EQ(Time::frameCount, 0);
  EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST(FrameLoop, FixedStepsRunAsOftenAsScaledTimeRequires) {
  struct Case {
    const char* name;
    float dt;
    int frames;
    float timeScale;
    int expectedSteps;
  };
  // With a step of 0.02 s, one scaled second holds 1 / 0.02 = 50 steps, half speed 25 and double
  // speed 100. The one-second frame is cut to a third of a second: 0.333 / 0.02 = 16.7, so 16
  // whole steps run.
  const Case cases[] = {
      {"60 Hz for a second", 1.0f / 60.0f, 60, 1.0f, 50},
      {"30 Hz for a second", 1.0f / 30.0f, 30, 1.0f, 50},
      {"exactly one step per frame", 0.02f, 100, 1.0f, 100},
      {"half speed", 1.0f / 60.0f, 60, 0.5f, 25},
      {"double speed", 1.0f / 60.0f, 60, 2.0f, 100},
      {"paused", 1.0f / 60.0f, 60, 0.0f, 0},
      {"a long frame catches up to a third of a second", 1.0f, 1, 1.0f, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    Stepper& s = scene.System<Stepper>();
    Time::timeScale = c.timeScale;
    Tick(scene, c.frames, c.dt);
    EXPECT_EQ(s.steps, c.expectedSteps);
    EXPECT_EQ(Time::fixedStepCount, c.expectedSteps);
    // The paused case runs no step, so lastDt is still 0 there and has nothing to be compared
    // with.
    if (c.expectedSteps > 0) {
      EXPECT_FLOAT_EQ(s.lastDt, Time::fixedDeltaTime);
    }
  }
}

TEST(FrameLoop, PhasesRunInTheDocumentedOrder) {
  Journal j;
  engine::Scene scene;
  Stepper& s = scene.System<Stepper>();
  Early& e = scene.System<Early>();  // created later, runs first by its order
  Probe* p = scene.CreateObject("A")->AddComponent<Probe>(&j);
  p->recordFixed = true;
  p->StartCoroutine(NoteEachFrame(&j));
  engine::Tweens::To<float>([] { return 0.0f; }, [&j](float) { j.Add("Tween"); }, 1.0f, 10.0f);
  scene.afterFrame.push_back([&j] { j.Add("AfterFrame"); });
  // The journal is attached last and then emptied, so lines from waking the Probe during setup do
  // not mix with those of the frame.
  s.j = &j;
  e.j = &j;
  j.Take();
  // A frame of 0.02 s is exactly one fixed step long, so each fixed-step line appears once in the
  // expected order.
  Tick(scene, 1, 0.02f);
  EXPECT_EQ(j.Take(), (Lines{"EarlyBegin", "FrameBegin", "A:Start", "A:FixedUpdate", "FixedStep", "A:Update", "Routine",
                             "Tween", "A:LateUpdate", "SystemLate", "FrameEnd", "AfterFrame"}));
  EXPECT_EQ(&scene.System<Stepper>(), &s) << "one instance per scene";
  EXPECT_EQ(scene.FindSystem<Stepper>(), &s);
}

TEST(FrameLoop, DeltaTimeInsideAFixedStepIsTheStep) {
  engine::Scene scene;
  Probe* p = scene.CreateObject("A")->AddComponent<Probe>();
  // Starting values that no step would produce: if FixedUpdate did not run, both checks below
  // would fail.
  float seen = -1;
  bool flag = false;
  Fixed* f = p->gameObject()->AddComponent<Fixed>();
  f->seen = &seen;
  f->flag = &flag;
  // 0.05 s holds two whole steps of 0.02 s, so the step length and the frame length differ and
  // cannot be mistaken for each other.
  Tick(scene, 1, 0.05f);
  EXPECT_FLOAT_EQ(seen, Time::fixedDeltaTime);
  EXPECT_TRUE(flag);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f) << "restored after the steps";
  EXPECT_FALSE(Time::inFixedStep);
}
