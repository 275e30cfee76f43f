// End-of-frame destroy and weak handles.
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::Journal;
using coretest::Probe;
using coretest::Tag;
using coretest::Tick;
using Lines = std::vector<std::string>;

TEST(Ref, ReadsEmptyOnceTheTargetIsDestroyed) {
  engine::Scene scene;
  engine::SceneObject* obj = scene.CreateObject("Obj");
  Tag* tag = obj->AddComponent<Tag>(4);
  engine::Ref<Tag> rt(tag);
  engine::Ref<engine::SceneObject> ro(obj);
  // The transform belongs to the object, so a handle to it must empty together with the object's
  // own handle.
  engine::Ref<engine::Transform> rtf(&obj->transform());
  // The base handle is made from another handle, not from a raw pointer, and must track the same
  // target.
  engine::Ref<engine::Component> rbase(rt);  // derived to base
  engine::Ref<Tag> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.get(), nullptr);
  EXPECT_EQ(rt->value, 4);
  EXPECT_EQ(ro.get(), obj);
  EXPECT_EQ(rtf.get(), &obj->transform());
  EXPECT_EQ(rbase.get(), tag);
  EXPECT_TRUE(rt == tag);
  engine::Ref<Tag> copy = rt;
  EXPECT_TRUE(copy == rt);

  scene.Destroy(obj);  // outside a frame: at once
  EXPECT_FALSE(rt);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rtf);
  EXPECT_FALSE(rbase);
  EXPECT_FALSE(copy);
  EXPECT_EQ(rt.get(), nullptr);
  EXPECT_TRUE(rt == empty) << "two empty handles compare equal";
}

TEST(Ref, ReassignAndReset) {
  engine::Scene scene;
  Tag* a = scene.CreateObject("A")->AddComponent<Tag>(1);
  Tag* b = scene.CreateObject("B")->AddComponent<Tag>(2);
  // r follows a only until the next assignment. Destroying a afterwards must not empty r, which by
  // then points at b.
  engine::Ref<Tag> r = a;
  r = b;
  EXPECT_EQ(r.get(), b);
  scene.Destroy(a->gameObject());
  EXPECT_EQ(r.get(), b) << "the old target's death does not touch the new one";
  r = nullptr;
  EXPECT_FALSE(r);
}

// Destroy inside a frame works in two steps: isDestroyed() turns true at once, while the memory,
// the handles and the components last until the frame ends. Code later in the same frame may still
// hold the pointer.
TEST(Destroy, ObjectStaysUntilTheFrameEnds) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* victim = scene.CreateObject("Victim");
  victim->AddComponent<Tag>(1);
  engine::Ref<engine::SceneObject> ref(victim);
  Probe* killer = scene.CreateObject("Killer")->AddComponent<Probe>(&j);
  killer->recordFrames = false;
  bool seenInLateUpdate = false;
  killer->onUpdate = [&](Probe& self) {
    // Runs the hook in one frame only, as a later call would use a freed victim.
    self.onUpdate = nullptr;
    scene.Destroy(victim);
    scene.Destroy(victim);  // twice is harmless
    EXPECT_TRUE(victim->isDestroyed());
    EXPECT_TRUE(ref);
  };
  killer->onLateUpdate = [&](Probe&) {
    // The Tag of a doomed object can still be found here, in the LateUpdate of the same frame. The
    // flag stays false if the handle has emptied too early.
    if (ref) seenInLateUpdate = ref->GetComponent<Tag>() != nullptr;
  };
  Tick(scene);
  EXPECT_TRUE(seenInLateUpdate);
  EXPECT_FALSE(ref);
  ASSERT_EQ(scene.roots().size(), 1u);
  EXPECT_EQ(scene.roots()[0]->name(), "Killer");
}

// Destroying a whole object does not cut its frame short: P and C still get LateUpdate. At the
// frame end the parent's OnDisable and OnDestroy run before the child's.
TEST(Destroy, DestroyingAParentFreesItsWholeSubtree) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* p = scene.CreateObject("P");
  engine::SceneObject* c = p->AddChild("C");
  engine::SceneObject* g = c->AddChild("G");
  p->AddComponent<Probe>(&j);
  c->AddComponent<Probe>(&j);
  Tag* gt = g->AddComponent<Tag>(1);
  engine::Ref<engine::SceneObject> rc(c), rg(g);
  engine::Ref<Tag> rgt(gt);
  // Throws away what the setup recorded, so that the list below starts with the first frame.
  j.Take();
  // Created after P, so its Update comes after those of P and C, which is why both appear in the
  // expected lines.
  Probe* killer = scene.CreateObject("K")->AddComponent<Probe>();
  killer->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    scene.Destroy(p);
  };
  Tick(scene);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rgt);
  EXPECT_EQ(j.Take(), (Lines{"P:Start", "C:Start", "P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate",
                             "P:OnDisable", "P:OnDestroy", "C:OnDisable", "C:OnDestroy"}));
}

TEST(Destroy, DestroyInsideOnDestroy) {
  // Each case destroys something from an OnDestroy of a component under "P" and checks that
  // everything destroyed is gone after the same frame end, without touching freed memory.
  using Obj = engine::SceneObject;
  // One row per thing to destroy. Each row runs twice, once with P destroyed inside a frame and
  // once outside, since the two take different routes to the removal.
  struct Case {
    const char* name;
    std::function<void(engine::Scene&, Obj* p, Obj* child, Obj* other)> inOnDestroy;
  };
  const Case cases[] = {
      {"an unrelated object", [](engine::Scene& s, Obj*, Obj*, Obj* other) { s.Destroy(other); }},
      {"its own child", [](engine::Scene& s, Obj*, Obj* child, Obj*) { s.Destroy(child); }},
      {"a component of its child",
       [](engine::Scene& s, Obj*, Obj* child, Obj*) { s.Destroy(child->GetComponent<Tag>()); }},
      {"a sibling component", [](engine::Scene& s, Obj* p, Obj*, Obj*) { s.Destroy(p->GetComponent<Tag>()); }},
      {"its own object again", [](engine::Scene& s, Obj* p, Obj*, Obj*) { s.Destroy(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool inFrame : {true, false}) {
      SCOPED_TRACE(inFrame ? "in a frame" : "outside a frame");
      engine::Scene scene;
      engine::SceneObject* p = scene.CreateObject("P");
      engine::SceneObject* child = p->AddChild("Child");
      engine::SceneObject* other = scene.CreateObject("Other");
      child->AddComponent<Tag>(2);
      other->AddComponent<Tag>(3);
      Probe* probe = p->AddComponent<Probe>();
      // Added after the probe, so the sibling case destroys a component that comes later in the
      // same object's list.
      p->AddComponent<Tag>(1);
      engine::Scene* s = &scene;
      auto fn = c.inOnDestroy;
      // Captures by value copy the pointers and the function, so the hook does not depend on the
      // locals of this loop. The scene is passed as a pointer to keep it from being captured
      // itself.
      probe->onDestroy = [=](Probe&) { fn(*s, p, child, other); };
      engine::Ref<engine::SceneObject> rp(p), rchild(child), rother(other);
      if (inFrame) {
        Probe* killer = scene.CreateObject("K")->AddComponent<Probe>();
        killer->onUpdate = [=](Probe& self) {
          self.onUpdate = nullptr;
          s->Destroy(p);
        };
        Tick(scene);
      } else {
        scene.Destroy(p);
      }
      EXPECT_FALSE(rp);
      EXPECT_FALSE(rchild);
      // Only the first case asks for Other to go. In the rest it must survive, which shows that
      // the nested Destroy takes nothing extra with it.
      if (std::string(c.name) == "an unrelated object")
        EXPECT_FALSE(rother);
      else
        EXPECT_TRUE(rother);
      // Another frame would trip over a queue entry that still pointed at a freed object or
      // component.
      Tick(scene);  // nothing stale left in the queues
    }
  }
}

TEST(Destroy, ComponentAloneLeavesTheObject) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  Probe* p = o->AddComponent<Probe>(&j);
  o->AddComponent<Tag>(1);
  engine::Ref<Probe> rp(p);
  // Uses up the first frame with its Start line, so the journal below holds only the frame of the
  // destroy.
  Tick(scene);
  j.Take();
  p->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    // Unlike a destroyed object, whose components stay findable until the frame ends, a component
    // destroyed alone is hidden from GetComponent at once and gets no LateUpdate.
    scene.Destroy(&self);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr) << "queries skip a component on its way out";
  };
  Tick(scene);
  EXPECT_FALSE(rp);
  // Only the Tag is left, so the transform is not counted among the components.
  EXPECT_EQ(o->components().size(), 1u);
  EXPECT_NE(o->GetComponent<Tag>(), nullptr);
  // A component destroyed on its own gets no more frame callbacks, only its farewell.
  EXPECT_EQ(j.Take(), (Lines{"O:Update", "O:OnDisable", "O:OnDestroy"}));
}

// The component is asked to go both on its own and as part of its object. The frame end must free
// it once, whichever request is handled first.
TEST(Destroy, ComponentAndItsObjectInTheSameFrame) {
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  Tag* t = o->AddComponent<Tag>(1);
  Probe* k = scene.CreateObject("K")->AddComponent<Probe>();
  k->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    scene.Destroy(o);
    scene.Destroy(t);
  };
  Tick(scene);
  EXPECT_EQ(scene.roots().size(), 1u);
}

// Destroy called from inside a callback outside a frame (a scene being assembled before the
// first frame): the caller is still running, so the object must outlive the callback.
TEST(Destroy, FromAwakeOutsideAFrameWaitsForTheFrameEnd) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* first = scene.CreateObject("Hub");
  first->AddComponent<Tag>(1);
  engine::SceneObject* dup = scene.CreateObject("Hub");
  engine::Ref<engine::SceneObject> rdup(dup);
  // Keeps Awake from running when the probe is added, which leaves time to set onAwake.
  // SetActive(true) then triggers it.
  dup->SetActive(false);
  Probe* p = dup->AddComponent<Probe>(&j);
  // The classic single-instance guard: a second hub removes itself in Awake.
  p->onAwake = [&scene](Probe& self) {
    // The Tag on the first hub is found, so the count is 1 and the duplicate removes itself.
    if (scene.FindAll<Tag>().size() > 0) scene.Destroy(self.gameObject());
  };
  dup->SetActive(true);
  EXPECT_TRUE(rdup) << "gone only at the end of the next frame";
  // Already marked, although the handle still reads as full.
  EXPECT_TRUE(dup->isDestroyed());
  Tick(scene);
  EXPECT_FALSE(rdup);
  EXPECT_EQ(scene.roots().size(), 1u);
}

namespace {
// The Destroy call comes before the first co_await, so it runs while StartCoroutine is still on
// the stack. The loop has no exit of its own and ends only with its owner; the counter must
// outlive the routine.
engine::Routine DestroyOwnObject(engine::Scene* scene, engine::Component* self, int* resumes) {
  scene->Destroy(self->gameObject());
  while (true) {
    co_await engine::NextFrame();
    ++*resumes;
  }
}
}  // namespace

TEST(Destroy, FromARoutineStartedOutsideAFrame) {
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  Tag* t = o->AddComponent<Tag>(1);
  engine::Ref<engine::SceneObject> ro(o);
  int resumes = 0;
  engine::RoutineHandle h = t->StartCoroutine(DestroyOwnObject(&scene, t, &resumes));
  EXPECT_TRUE(ro) << "StartCoroutine returns to a caller that still holds the component";
  EXPECT_TRUE(h.IsRunning());
  // The first Tick resumes the routine once and removes the object at its end. The other two would
  // raise the count to 3 if the routine were still alive.
  Tick(scene, 3);
  EXPECT_FALSE(ro);
  EXPECT_EQ(resumes, 1) << "it saw the frame whose end removed it, then ended";
  EXPECT_FALSE(h.IsRunning());
}

TEST(Destroy, DestroyImmediateInsideAFrameIsDeferredWithAWarning) {
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  engine::Ref<engine::SceneObject> ro(o);
  // Must exist before the Tick, as the warning is logged during it.
  engine::LogCapture log;
  Probe* k = scene.CreateObject("K")->AddComponent<Probe>();
  k->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    scene.DestroyImmediate(o);
    // Still alive right after the call: inside a frame DestroyImmediate waits like Destroy, since
    // the frame loop may yet reach the object.
    EXPECT_TRUE(ro);
  };
  Tick(scene);
  EXPECT_FALSE(ro);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "DestroyImmediate"));
}
