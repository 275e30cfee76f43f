// Timed routines: start, waits, awaiting tasks and routines, and every way a routine ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::Journal;
using coretest::Probe;
using coretest::Tag;
using coretest::Tick;
using engine::Time;
using Lines = std::vector<std::string>;

namespace {

// Runs coroutine routines on components and checks when they resume, in what order and how they
// end. StartCoroutine runs a body to its first wait; from then on each Tick makes one pass over
// the waiting routines, after Update and in start order, and resumes those whose wait is over. The
// handle tells whether a routine still runs, and its task reads as failed if the routine was
// stopped or threw. The bodies report through raw pointers, so the journals and counters behind
// them must outlive the routine.
engine::Routine Steps(Journal* j) {
  j->Add("a");
  co_await engine::NextFrame();
  j->Add("b");
  co_await engine::NextFrame();
  j->Add("c");
}

// With no co_await in the body, co_return is what makes this function a coroutine. It ends within
// StartCoroutine, without needing a frame.
engine::Routine NoSuspension(Journal* j) {
  j->Add("all at once");
  co_return;
}

// Counts every resume; never ends by itself.
engine::Routine Loop(int* count) {
  while (true) {
    // Waiting comes before counting, so starting the routine leaves the count at zero and each
    // later pass adds one.
    co_await engine::NextFrame();
    ++*count;
  }
}

// The label is taken by value, so it is kept in the coroutine's own frame; a reference to a
// temporary string would dangle after the first suspension.
engine::Routine Labelled(Journal* j, std::string label) {
  while (true) {
    co_await engine::NextFrame();
    j->Add(label);
  }
}

// Stores the frame number in which the wait ended. Callers preset it to -1, so a negative value
// means the routine has not resumed.
engine::Routine ResumeFrame(int64_t* frame, int kind, float seconds) {
  switch (kind) {
    case 0:
      co_await engine::WaitForSeconds(seconds);
      break;
    case 1:
      co_await engine::WaitForSecondsRealtime(seconds);
      break;
    default:
      co_await engine::NextFrame();
      break;
  }
  *frame = Time::frameCount;
}

engine::Routine AwaitTask(engine::Task t, Journal* j, int* ok) {
  j->Add("before");
  // A failed task shows up as false here, not as an exception, so the routine goes on either way.
  const bool success = co_await t;
  *ok = success ? 1 : 0;
  j->Add("after@" + std::to_string(Time::frameCount));
}

// Ends in the pass of the last awaited frame: started at frame 0 with 2 frames, it logs "inner
// done@2".
engine::Routine WaitFrames(int frames, Journal* j) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  j->Add("inner done@" + std::to_string(Time::frameCount));
}

engine::Routine Throws(Journal* j) {
  j->Add("start");
  // Suspending first makes the exception arise in the scheduler's pass and not inside the
  // StartCoroutine call.
  co_await engine::NextFrame();
  throw std::runtime_error("boom");
}

// Routines written as member functions, the way game components write them.
class Host : public engine::Component {
  ENGINE_COMPONENT(Host)
 public:
  Journal* j = nullptr;
  // Set by the test from the result of StartCoroutine, so a body can use it to stop itself only
  // after its first suspension.
  engine::RoutineHandle mine;

  engine::Routine StopsItselfByHandle() {
    j->Add("1");
    co_await engine::NextFrame();
    j->Add("2");
    StopCoroutine(mine);
    j->Add("3");  // runs on to the next suspension
    co_await engine::NextFrame();
    j->Add("never");
  }
  engine::Routine StopsEverythingAtOnce() {
    j->Add("1");
    // Runs while StartCoroutine is still on the stack, so the handle it returns must already read
    // as not running.
    StopAllCoroutines();
    co_await engine::NextFrame();
    j->Add("never");
  }
  engine::Routine DisablesItsComponent() {
    co_await engine::NextFrame();
    SetEnabled(false);
    co_await engine::NextFrame();
    j->Add("never");
  }
  engine::Routine DestroysItsObject() {
    co_await engine::NextFrame();
    // The object survives until the frame ends, so the body can still reach its next wait. After
    // that j, a member of the component, is gone and the body must not resume.
    scene()->Destroy(gameObject());
    co_await engine::NextFrame();
    j->Add("never");
  }
  engine::Routine Outer() {
    j->Add("outer start");
    // The inner routine starts during the outer one's own start, so it comes after the outer one
    // in the pass.
    engine::RoutineHandle inner = StartCoroutine(WaitFrames(2, j));
    const bool ok = co_await inner;
    j->Add(std::string("outer resumed ") + (ok ? "ok" : "failed") + "@" + std::to_string(Time::frameCount));
  }
};

}  // namespace

TEST(Routine, RunsToItsFirstSuspensionInsideStartCoroutine) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  engine::RoutineHandle handle = h->StartCoroutine(Steps(&j));
  EXPECT_EQ(j.lines, (Lines{"a"}));
  EXPECT_TRUE(handle.IsRunning());
  EXPECT_EQ(h->runningRoutineCount(), 1);
  Tick(scene);
  EXPECT_EQ(j.lines, (Lines{"a", "b"}));
  Tick(scene);
  EXPECT_EQ(j.lines, (Lines{"a", "b", "c"}));
  EXPECT_FALSE(handle.IsRunning());
  // Running off the end of the body is a normal end, unlike being stopped, which reads as failed.
  EXPECT_FALSE(handle.task().IsFailed());
  EXPECT_EQ(h->runningRoutineCount(), 0);

  engine::RoutineHandle done = h->StartCoroutine(NoSuspension(&j));
  EXPECT_EQ(j.lines.back(), "all at once");
  EXPECT_FALSE(done.IsRunning());
  EXPECT_TRUE(done.task().IsDone());
}

TEST(Routine, EndsWithoutRunningFurther) {
  struct Case {
    const char* name;
    std::function<void(engine::Scene&, Host*)> stop;
  };
  const Case cases[] = {
      {"component disabled", [](engine::Scene&, Host* h) { h->SetEnabled(false); }},
      {"component destroyed", [](engine::Scene& s, Host* h) { s.Destroy(h); }},
      {"object destroyed", [](engine::Scene& s, Host* h) { s.Destroy(h->gameObject()); }},
      {"object deactivated", [](engine::Scene&, Host* h) { h->gameObject()->SetActive(false); }},
      {"parent deactivated", [](engine::Scene&, Host* h) { h->gameObject()->parent()->SetActive(false); }},
      {"stopped by handle", [](engine::Scene&, Host* h) { h->StopCoroutine(h->mine); }},
      {"stop all", [](engine::Scene&, Host* h) { h->StopAllCoroutines(); }},
  };
  for (const Case& c : cases) {
    for (bool inFrame : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (inFrame ? ", inside a frame" : ", between frames"));
      engine::Scene scene;
      engine::SceneObject* parent = scene.CreateObject("P");
      Host* h = parent->AddChild("H")->AddComponent<Host>();
      engine::Ref<Host> alive(h);
      int count = 0;
      // The handle is also kept in the component because the "stopped by handle" case takes it
      // from there.
      h->mine = h->StartCoroutine(Loop(&count));
      const engine::RoutineHandle handle = h->mine;  // outlives h
      Tick(scene, 2);
      ASSERT_EQ(count, 2);
      if (inFrame) {
        // From an Update that runs before the routine phase of the same frame.
        Probe* stopper = scene.CreateObject("Stopper")->AddComponent<Probe>();
        Tick(scene);  // Stopper starts
        // The frame that started the stopper also resumed the loop, so the count is cleared to
        // measure only from the stop onward.
        count = 0;
        engine::Scene* s = &scene;
        auto stop = c.stop;
        stopper->onUpdate = [s, h, stop](Probe& self) {
          self.onUpdate = nullptr;
          stop(*s, h);
        };
      } else {
        count = 0;
        c.stop(scene, h);
      }
      Tick(scene);
      const bool destroyCase = std::string(c.name).find("destroyed") != std::string::npos;
      // A destroy inside a frame takes effect at its end; the routine may see that frame.
      EXPECT_LE(count, destroyCase && inFrame ? 1 : 0);
      // Whatever the stopping frame allowed is now the final figure; three more frames must not
      // add to it.
      const int after = count;
      Tick(scene, 3);
      EXPECT_EQ(count, after);
      EXPECT_FALSE(handle.IsRunning());
      EXPECT_TRUE(handle.task().IsFailed()) << "a stopped routine reads as failed to its awaiters";
      // The Ref is empty in the two destroy cases, where h points at a deleted component. In the
      // others, the three calls below undo any way of stopping used in the table: parent, object
      // and component.
      if (alive) {
        EXPECT_EQ(h->runningRoutineCount(), 0);
        // Coming back does not resume it.
        h->gameObject()->parent()->SetActive(true);
        h->gameObject()->SetActive(true);
        h->SetEnabled(true);
        Tick(scene, 2);
        EXPECT_EQ(count, after);
      }
    }
  }
}

TEST(Routine, StopsItself) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  h->j = &j;
  // "1" is logged inside this call, before mine is assigned; "2" and "3" follow in the first
  // frame, when the handle is valid.
  h->mine = h->StartCoroutine(h->StopsItselfByHandle());
  Tick(scene, 3);
  EXPECT_EQ(j.Take(), (Lines{"1", "2", "3"}));
  EXPECT_FALSE(h->mine.IsRunning());

  engine::RoutineHandle all = h->StartCoroutine(h->StopsEverythingAtOnce());
  EXPECT_FALSE(all.IsRunning()) << "stopped within its own start";
  Tick(scene, 2);
  EXPECT_EQ(j.Take(), (Lines{"1"}));

  for (auto routine : {&Host::DisablesItsComponent, &Host::DestroysItsObject}) {
    engine::SceneObject* o = scene.CreateObject("O");
    Host* k = o->AddComponent<Host>();
    k->j = &j;
    k->StartCoroutine((k->*routine)());
    // The first frame passes the wait and removes the owner; the other two give a surviving
    // routine the chance to log "never".
    Tick(scene, 3);
    EXPECT_TRUE(j.lines.empty());
  }
  // Counts routines over the whole scene, so it also shows that the destroyed owners left no entry
  // in the scheduler.
  EXPECT_EQ(scene.routines().count(), 0);
}

TEST(Routine, StoppingAnotherRoutineDuringThePass) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  engine::RoutineHandle a = h->StartCoroutine(Labelled(&j, "A"));
  engine::RoutineHandle b = h->StartCoroutine(Labelled(&j, "B"));
  engine::RoutineHandle c = h->StartCoroutine(Labelled(&j, "C"));
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"A", "B", "C"})) << "start order";
  // B is stopped between frames, A and C by a routine that runs after them in the pass.
  struct Ctx {
    Host* h;
    engine::RoutineHandle a, c;
  };
  // Captures nothing on purpose: a coroutine reaches captures through the lambda object, which it
  // does not keep alive, while parameters are copied into its own frame.
  auto stopper = [](Ctx* ctx, Journal* jj) -> engine::Routine {
    co_await engine::NextFrame();
    jj->Add("stop");
    ctx->h->StopCoroutine(ctx->c);
    ctx->h->StopCoroutine(ctx->a);
  };
  Ctx ctx{h, a, c};
  h->StopCoroutine(b);
  h->StartCoroutine(stopper(&ctx, &j));
  Tick(scene);
  // The stopper was started last, so A and C ran before it this frame.
  EXPECT_EQ(j.Take(), (Lines{"A", "C", "stop"}));
  Tick(scene, 2);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(c.IsRunning());
}

namespace {
// Takes a pointer to the victim's handle because the victim has to start later to come later in
// the pass, so its handle does not exist yet when this routine starts.
engine::Routine StopLaterOne(Host* h, engine::RoutineHandle* victim, Journal* j) {
  co_await engine::NextFrame();
  j->Add("stopper");
  h->StopCoroutine(*victim);
}
}  // namespace

TEST(Routine, StoppedLaterInTheSamePassDoesNotRun) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  engine::RoutineHandle victim;
  h->StartCoroutine(StopLaterOne(h, &victim, &j));
  victim = h->StartCoroutine(Labelled(&j, "victim"));
  Tick(scene, 3);
  // The victim was already waiting when the pass began, so without a check just before resuming it
  // would log once in the first frame.
  EXPECT_EQ(j.lines, (Lines{"stopper"}));
}

TEST(Routine, StartedDuringThePassWaitsForTheNextFrame) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  auto spawner = [](Host* host, Journal* jj) -> engine::Routine {
    co_await engine::NextFrame();
    host->StartCoroutine(Labelled(jj, "child"));
    jj->Add("spawned@" + std::to_string(Time::frameCount));
  };
  h->StartCoroutine(spawner(h, &j));
  Tick(scene, 3);
  // The child starts in frame 1 and suspends at once, then resumes in frames 2 and 3, which gives
  // two lines. If the pass took in routines added while it runs, a third "child" would appear in
  // frame 1.
  EXPECT_EQ(j.lines, (Lines{"spawned@1", "child", "child"}));
}

TEST(Routine, WaitsForScaledAndRealSeconds) {
  struct Case {
    const char* name;
    int kind;  // 0 scaled, 1 real, 2 next frame
    float seconds;
    float timeScale;
    int64_t expectedFrame;  // frames of 0.1 s real time
  };
  // A scaled wait advances by frame time times timeScale: 1.0 s at half speed takes 1.0 / (0.1 *
  // 0.5) = 20 frames, while a real wait takes 1.0 / 0.1 = 10. A zero wait still costs one frame,
  // even when paused.
  const Case cases[] = {
      {"scaled, normal speed", 0, 1.0f, 1.0f, 10},
      {"scaled, half speed takes twice as long", 0, 1.0f, 0.5f, 20},
      {"real, half speed is not stretched", 1, 1.0f, 0.5f, 10},
      {"real, paused still runs", 1, 0.5f, 0.0f, 5},
      {"scaled zero fires on a later frame", 0, 0.0f, 1.0f, 1},
      {"real zero fires on a later frame", 1, 0.0f, 1.0f, 1},
      {"scaled zero while paused", 0, 0.0f, 0.0f, 1},
      {"next frame", 2, 0.0f, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case starts the frame count from zero again, which the expected frames
    // rely on.
    engine::Scene scene;
    Host* h = scene.CreateObject("H")->AddComponent<Host>();
    Time::timeScale = c.timeScale;
    int64_t frame = -1;
    h->StartCoroutine(ResumeFrame(&frame, c.kind, c.seconds));
    // The cap of 40 frames turns a wait that does not end into a failed check with frame at -1,
    // not an endless loop.
    for (int i = 0; i < 40 && frame < 0; ++i) scene.Tick(0.1f);
    EXPECT_EQ(frame, c.expectedFrame);
  }
}

TEST(Routine, ZeroDelayStartedInsideAFrameFiresOnTheNextFrame) {
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  Probe* p = scene.CreateObject("P")->AddComponent<Probe>();
  int64_t scaled = -1, real = -1;
  Tick(scene, 2);
  p->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    h->StartCoroutine(ResumeFrame(&scaled, 0, 0.0f));
    h->StartCoroutine(ResumeFrame(&real, 1, 0.0f));
  };
  // Frame 3: both waits begin in Update, before this frame's routine phase, and have no time left
  // to run. They must still sit out that phase and fire in frame 4.
  Tick(scene);
  EXPECT_EQ(scaled, -1);
  EXPECT_EQ(real, -1);
  Tick(scene);
  EXPECT_EQ(scaled, 4);
  EXPECT_EQ(real, 4);
}

TEST(Routine, AwaitsATask) {
  struct Case {
    const char* name;
    bool preDone;
    bool fail;
  };
  for (const Case& c : {Case{"completes later", false, false}, Case{"fails later", false, true},
                        Case{"already complete", true, false}}) {
    SCOPED_TRACE(c.name);
    Journal j;
    engine::Scene scene;
    Host* h = scene.CreateObject("H")->AddComponent<Host>();
    // The test keeps a share of the state behind the task, so it can complete or fail the task by
    // hand.
    auto state = std::make_shared<engine::TaskState>();
    state->done = c.preDone;
    int ok = -1;
    h->StartCoroutine(AwaitTask(engine::Task(state), &j, &ok));
    if (c.preDone) {
      EXPECT_EQ(j.lines, (Lines{"before", "after@0"})) << "continues at once";
      EXPECT_EQ(ok, 1);
      // The routine has already run to its end, so there is nothing left to wait for.
      continue;
    }
    Tick(scene, 3);
    EXPECT_EQ(j.lines, (Lines{"before"}));
    // Done during frame 4's Update: the routine sees it in that frame's routine phase.
    Probe* p = scene.CreateObject("P")->AddComponent<Probe>();
    Tick(scene);
    // Both fields are set within one Update, before the routine phase looks at them, so the
    // routine does not see done without the matching failed.
    p->onUpdate = [&](Probe&) {
      state->done = true;
      state->failed = c.fail;
    };
    // This is frame 5: three frames of waiting, one in which the probe starts, then this one,
    // where Update completes the task and the routine resumes.
    Tick(scene);
    EXPECT_EQ(j.lines, (Lines{"before", "after@5"}));
    EXPECT_EQ(ok, c.fail ? 0 : 1);
  }
}

TEST(Routine, AwaitsAnotherRoutine) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  h->j = &j;
  h->StartCoroutine(h->Outer());
  Tick(scene, 4);
  // Stops the test here if a line is missing, before the indexing below reads past the end.
  ASSERT_EQ(j.lines.size(), 3u);
  EXPECT_EQ(j.lines[0], "outer start");
  EXPECT_EQ(j.lines[1], "inner done@2");
  // The awaiting routine goes first in the pass, yet it resumes in the frame the inner one ends.
  EXPECT_EQ(j.lines[2], "outer resumed ok@2");
}

TEST(Routine, AwaitingAStoppedRoutineResumesWithFailure) {
  Journal j;
  engine::Scene scene;
  Host* a = scene.CreateObject("A")->AddComponent<Host>();
  Host* b = scene.CreateObject("B")->AddComponent<Host>();
  int count = 0;
  engine::RoutineHandle inner = b->StartCoroutine(Loop(&count));
  int ok = -1;
  a->StartCoroutine(AwaitTask(inner.task(), &j, &ok));
  Tick(scene, 2);
  b->SetEnabled(false);
  // The awaiting routine resumes in this pass, frame 3, and not inside SetEnabled, where the count
  // would still read 2.
  Tick(scene);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(j.lines.back(), "after@3");
}

TEST(Routine, WaitUntilChecksOncePerFrameNeverInTheSuspendingFrame) {
  Journal j;
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  struct Flag {
    bool value = true;  // already true when the routine suspends
  };
  auto waiter = [](Flag* f, Journal* jj) -> engine::Routine {
    co_await engine::WaitUntil([f] { return f->value; });
    jj->Add("first@" + std::to_string(Time::frameCount));
    f->value = false;
    int checks = 0;
    // Capturing checks by reference works because the variable lives in the coroutine's frame,
    // which is kept while the routine is suspended.
    co_await engine::WaitUntil([f, &checks] {
      ++checks;
      return f->value;
    });
    jj->Add("second@" + std::to_string(Time::frameCount) + " after " + std::to_string(checks) + " checks");
  };
  Flag flag;
  h->StartCoroutine(waiter(&flag, &j));
  EXPECT_TRUE(j.lines.empty());
  Tick(scene, 4);
  flag.value = true;
  Tick(scene, 2);
  // The first wait begins at frame 0 and ends in frame 1. The second begins in frame 1 and is
  // checked in frames 2, 3 and 4, then in frame 5 with the flag set, which makes four checks.
  EXPECT_EQ(j.lines, (Lines{"first@1", "second@5 after 4 checks"}));
}

TEST(Routine, WaitForFixedStepsCountsPhysicsSteps) {
  engine::Scene scene;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  // Reports frames as well as steps so that the two cannot be confused: a wait that counted frames
  // would resume at 3, not at 6.
  auto waiter = [](int n, int64_t* frame, int64_t* steps) -> engine::Routine {
    co_await engine::WaitForFixedSteps(n);
    *frame = Time::frameCount;
    *steps = Time::fixedStepCount;
  };
  int64_t frame = -1, steps = -1;
  h->StartCoroutine(waiter(3, &frame, &steps));
  // 0.01 s frames: one step every second frame (frames 2, 4, 6).
  for (int i = 0; i < 10 && frame < 0; ++i) scene.Tick(0.01f);
  EXPECT_EQ(frame, 6);
  EXPECT_EQ(steps, 3);

  Time::timeScale = 0.0f;  // paused physics: never resumes
  // Back to the preset value, so the check below can tell that the routine did not resume.
  frame = -1;
  h->StartCoroutine(waiter(1, &frame, &steps));
  Tick(scene, 10);
  EXPECT_EQ(frame, -1);
}

TEST(Routine, AnExceptionEndsOnlyThatRoutineWithALogLine) {
  Journal j;
  engine::Scene scene;
  engine::LogCapture log;
  Host* h = scene.CreateObject("H")->AddComponent<Host>();
  engine::RoutineHandle bad = h->StartCoroutine(Throws(&j));
  int count = 0;
  // Started after the failing routine, so it follows it in the pass; the count of 3 shows that the
  // exception did not cut the first pass short.
  h->StartCoroutine(Loop(&count));
  Tick(scene, 3);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(bad.task().IsFailed());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
  EXPECT_EQ(count, 3);
}

TEST(Routine, CannotStartOnAnInactiveDisabledOrTemplateComponent) {
  Journal j;
  engine::Scene scene;
  engine::LogCapture log;
  engine::SceneObject* off = scene.CreateObject("Off");
  off->SetActive(false);
  Host* inactive = off->AddComponent<Host>();
  Host* disabled = scene.CreateObject("D")->AddComponent<Host>();
  disabled->SetEnabled(false);
  // Made directly and not through the scene, so its component belongs to no scene that could run a
  // routine.
  auto tpl = std::make_unique<engine::SceneObject>("Tpl");
  Host* inTemplate = tpl->AddComponent<Host>();
  for (Host* h : {inactive, disabled, inTemplate}) {
    // Calling Steps only creates the routine, without running its body. The refused start must
    // drop it unrun, or "a" would appear in the journal.
    engine::RoutineHandle r = h->StartCoroutine(Steps(&j));
    EXPECT_FALSE(r.IsRunning());
  }
  EXPECT_TRUE(j.lines.empty()) << "the body never runs";
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
}
