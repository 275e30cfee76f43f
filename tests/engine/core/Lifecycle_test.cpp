// Component lifecycle: order of the callbacks, Awake once, waking on activation, enabled flag.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::Journal;
using coretest::Probe;
using coretest::Tick;
using Lines = std::vector<std::string>;

// Drives scenes frame by frame and compares the callbacks that probe components write to a journal
// with the exact sequence expected. Lines have the form label:callback, and Take returns those
// gathered so far and empties the journal, so a list covers just what happened since the previous
// Take. The journal is declared before the scene because destroying a scene still sends callbacks,
// which need somewhere to write.
TEST(Lifecycle, FullOrderFromAddToDestroy) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* a = scene.CreateObject("A");
  Probe* p = a->AddComponent<Probe>(&j);
  EXPECT_EQ(j.Take(), (Lines{"A:Awake", "A:OnEnable"}));  // at once, on an active object

  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"A:Start", "A:Update", "A:LateUpdate"}));

  // Destroyed during Update: it still gets this frame's LateUpdate, then goes at the frame end.
  engine::Ref<Probe> ref(p);
  // The destroy call comes from inside the probe's own Update, so the deletion has to wait; at
  // once, the hook would return into a freed component.
  p->onUpdate = [&](Probe& self) { scene.Destroy(self.gameObject()); };
  p->onLateUpdate = [&](Probe&) { EXPECT_TRUE(ref) << "still there until the frame ends"; };
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
  // The Ref reads as empty once the component is gone, while the raw pointer p dangles from here
  // on.
  EXPECT_FALSE(ref);
  EXPECT_TRUE(scene.roots().empty());
}

TEST(Lifecycle, FixedUpdateRunsBetweenStartAndUpdate) {
  Journal j;
  engine::Scene scene;
  scene.CreateObject("A")->AddComponent<Probe>(&j)->recordFixed = true;
  j.Take();
  // One frame of 0.02 s gives exactly one FixedUpdate. A shorter frame could give none and a
  // longer one several, and either would break the exact list.
  Tick(scene, 1, 0.02f);
  EXPECT_EQ(j.Take(), (Lines{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
}

TEST(Lifecycle, LateUpdateRunsAfterEveryUpdate) {
  Journal j;
  engine::Scene scene;
  scene.CreateObject("A")->AddComponent<Probe>(&j);
  scene.CreateObject("B")->AddComponent<Probe>(&j);
  Tick(scene);
  // Drops the first frame, whose Start lines would otherwise mix with the order being checked.
  j.Take();
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

TEST(Lifecycle, AwakeOnceAcrossActivationsEnableDisableEachTime) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* a = scene.CreateObject("A");
  a->AddComponent<Probe>(&j);
  a->SetActive(false);
  a->SetActive(true);
  a->SetActive(true);  // no change, no callback
  a->SetActive(false);
  a->SetActive(true);
  // Five SetActive calls make four real changes, hence two OnDisable and OnEnable pairs after the
  // first Awake and OnEnable.
  EXPECT_EQ(j.Take(), (Lines{"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable", "A:OnDisable", "A:OnEnable"}));
}

TEST(Lifecycle, ComponentOnInactiveObjectWakesWhenActivated) {
  struct Case {
    const char* name;
    bool deactivateParent;  // otherwise the object itself is inactive
  };
  for (const Case& c : {Case{"object inactive", false}, Case{"parent inactive", true}}) {
    SCOPED_TRACE(c.name);
    Journal j;
    engine::Scene scene;
    engine::SceneObject* root = scene.CreateObject("Root");
    engine::SceneObject* child = root->AddChild("Child");
    // In the parent case the child's own flag stays on, so what keeps the component asleep is the
    // state of the hierarchy above it.
    engine::SceneObject* off = c.deactivateParent ? root : child;
    off->SetActive(false);
    Probe* p = child->AddComponent<Probe>(&j);
    EXPECT_TRUE(j.lines.empty()) << "no Awake while inactive";
    EXPECT_FALSE(p->isActiveAndEnabled());
    Tick(scene);
    EXPECT_TRUE(j.lines.empty()) << "no Start or Update while inactive";
    // Waking happens inside SetActive, before any frame runs; Start still waits for the next Tick.
    off->SetActive(true);
    EXPECT_EQ(j.Take(), (Lines{"Child:Awake", "Child:OnEnable"}));
    EXPECT_TRUE(p->isActiveAndEnabled());
    Tick(scene);
    EXPECT_EQ(j.Take(), (Lines{"Child:Start", "Child:Update", "Child:LateUpdate"}));
  }
}

TEST(Lifecycle, ActivatingATreeWakesInHierarchyOrderAndUpdatesInThatOrder) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* root = scene.CreateObject("R");
  // The root is off while the tree is built, so nothing wakes on being added and a single
  // activation has to order everything.
  root->SetActive(false);
  engine::SceneObject* a = root->AddChild("A");
  engine::SceneObject* a1 = a->AddChild("A1");
  engine::SceneObject* b = root->AddChild("B");
  // Added out of order on purpose: hierarchy order, not creation order, decides.
  b->AddComponent<Probe>(&j);
  a1->AddComponent<Probe>(&j);
  root->AddComponent<Probe>(&j, "R1");
  root->AddComponent<Probe>(&j, "R2");
  a->AddComponent<Probe>(&j);
  // The walk goes depth first: both components of R in the order they were added, then A, then its
  // child A1, and only then A's sibling B. Each component gets Awake and OnEnable together before
  // the next one is touched.
  root->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"R1:Awake", "R1:OnEnable", "R2:Awake", "R2:OnEnable", "A:Awake", "A:OnEnable", "A1:Awake",
                             "A1:OnEnable", "B:Awake", "B:OnEnable"}));
  Tick(scene);
  Lines starts;
  // The colon in the suffix matters: "R1:LateUpdate" ends with "Update" but not with ":Update", so
  // LateUpdate lines are left out.
  for (auto& l : j.Take())
    if (l.ends_with(":Start") || l.ends_with(":Update")) starts.push_back(l);
  EXPECT_EQ(starts, (Lines{"R1:Start", "R2:Start", "A:Start", "A1:Start", "B:Start", "R1:Update", "R2:Update",
                           "A:Update", "A1:Update", "B:Update"}));
}

TEST(Lifecycle, EnabledFlagOnItsOwn) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* a = scene.CreateObject("A");
  Probe* p = a->AddComponent<Probe>(&j);
  Tick(scene);
  j.Take();
  p->SetEnabled(false);
  EXPECT_FALSE(p->isActiveAndEnabled());
  Tick(scene);
  p->SetEnabled(true);
  Tick(scene);
  // The frame run while disabled leaves no line, and there is no second Start after enabling
  // because Start already ran in the first frame.
  EXPECT_EQ(j.Take(), (Lines{"A:OnDisable", "A:OnEnable", "A:Update", "A:LateUpdate"}));

  // A disabled component on an object that becomes active: Awake yes, OnEnable no.
  engine::SceneObject* b = scene.CreateObject("B");
  b->SetActive(false);
  Probe* q = b->AddComponent<Probe>(&j);
  // Clearing the flag before the component has woken sends no OnDisable, since there was no
  // OnEnable to pair it with.
  q->SetEnabled(false);
  b->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"B:Awake"}));
  // Deactivating a disabled component's object sends nothing.
  b->SetActive(false);
  EXPECT_TRUE(j.lines.empty());
}

TEST(Lifecycle, ComponentCreatedDuringAFrameStartsOnTheNextFrame) {
  Journal j;
  engine::Scene scene;
  Probe* spawner = scene.CreateObject("S")->AddComponent<Probe>(&j);
  // Keeps the spawner's own frame callbacks out of the lists compared below.
  spawner->recordFrames = false;
  Tick(scene);
  j.Take();
  spawner->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    scene.CreateObject("New")->AddComponent<Probe>(&j);
  };
  // The new component wakes at once, in the middle of this frame, but the Update and LateUpdate
  // already under way do not pick it up.
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"New:Awake", "New:OnEnable"}));
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"New:Start", "New:Update", "New:LateUpdate"}));
}

TEST(Lifecycle, AwakeThatDeactivatesItsObjectHoldsBackTheRest) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* root = scene.CreateObject("R");
  root->SetActive(false);
  engine::SceneObject* x = root->AddChild("X");
  engine::SceneObject* y = root->AddChild("Y");
  Probe* first = x->AddComponent<Probe>(&j, "X1");
  // Turns X off while the activation of the root is still walking the tree.
  first->onAwake = [](Probe& self) { self.gameObject()->SetActive(false); };
  x->AddComponent<Probe>(&j, "X2");
  x->AddChild("XChild")->AddComponent<Probe>(&j);
  y->AddComponent<Probe>(&j);
  root->SetActive(true);
  // X1 finds its object inactive when its Awake returns, so it gets no OnEnable, and X2 and XChild
  // are not woken at all. The sibling Y is unaffected.
  EXPECT_EQ(j.Take(), (Lines{"X1:Awake", "Y:Awake", "Y:OnEnable"}));
  // X1 has used up its one Awake and gets just OnEnable; X2 and XChild wake here for the first
  // time.
  x->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"X1:OnEnable", "X2:Awake", "X2:OnEnable", "XChild:Awake", "XChild:OnEnable"}));
}

TEST(Lifecycle, AwakeThatDeactivatesALaterSiblingKeepsItAsleep) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* root = scene.CreateObject("R");
  root->SetActive(false);
  engine::SceneObject* a = root->AddChild("A");
  engine::SceneObject* b = root->AddChild("B");
  Probe* pa = a->AddComponent<Probe>(&j);
  // A comes before B in the walk, so B is switched off before its turn. The walk has to look at an
  // object's state on reaching it, not at a list drawn up beforehand.
  pa->onAwake = [b](Probe&) { b->SetActive(false); };
  b->AddComponent<Probe>(&j);
  root->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"A:Awake", "A:OnEnable"}));
}

TEST(Lifecycle, AwakeThatDisablesItselfGetsNoOnEnable) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* a = scene.CreateObject("A");
  // The object starts inactive so that the hook can be set in time: on an active object Awake
  // would already have run when AddComponent returned.
  a->SetActive(false);
  Probe* p = a->AddComponent<Probe>(&j);
  p->onAwake = [](Probe& self) { self.SetEnabled(false); };
  a->AddComponent<Probe>(&j, "Second");
  a->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"A:Awake", "Second:Awake", "Second:OnEnable"}));
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"Second:Start", "Second:Update", "Second:LateUpdate"}));
  p->SetEnabled(true);
  EXPECT_EQ(j.Take(), (Lines{"A:OnEnable"}));
}

TEST(Lifecycle, OnDestroyOnlyForComponentsThatWoke) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* a = scene.CreateObject("A");
  a->SetActive(false);
  // Added to an inactive object, the probe gets no Awake, so its destruction must not send an
  // unmatched OnDestroy.
  a->AddComponent<Probe>(&j);
  scene.Destroy(a);
  EXPECT_TRUE(j.lines.empty());
}

TEST(Lifecycle, SceneTeardownDisablesAndDestroysLiveComponents) {
  Journal j;
  {
    engine::Scene scene;
    scene.CreateObject("A")->AddComponent<Probe>(&j);
    j.Take();
  }
  EXPECT_EQ(j.Take(), (Lines{"A:OnDisable", "A:OnDestroy"}));
}

TEST(Lifecycle, SceneTeardownSurvivesOnDestroyThatDestroysOrCreates) {
  Journal j;
  {
    engine::Scene scene;
    engine::SceneObject* a = scene.CreateObject("A");
    engine::SceneObject* b = scene.CreateObject("B");
    b->AddComponent<Probe>(&j);
    Probe* p = a->AddComponent<Probe>(&j);
    engine::Scene* s = &scene;
    // Runs while the scene is being torn down and changes its set of objects both ways, removing
    // one root and adding another, so teardown cannot rely on a walk over an unchanging list.
    p->onDestroy = [s, b](Probe&) {
      s->Destroy(b);
      s->CreateObject("Late")->AddComponent<coretest::Tag>();
    };
    j.Take();
  }
  // Just the first line is pinned: A goes first. Where B's callbacks fall is left open.
  ASSERT_FALSE(j.lines.empty());
  EXPECT_EQ(j.lines.front(), "A:OnDisable");
}

TEST(Lifecycle, NewestSceneIsCurrentAndDestroyingOutOfOrderLeavesNoDanglingCurrent) {
  auto a = std::make_unique<engine::Scene>();
  EXPECT_EQ(engine::Scene::Current(), a.get());
  auto b = std::make_unique<engine::Scene>();
  EXPECT_EQ(engine::Scene::Current(), b.get());
  a.reset();  // the older one goes first
  EXPECT_EQ(engine::Scene::Current(), b.get());
  // The older scene is already gone, so there is nothing to fall back to and the pointer must
  // become null.
  b.reset();
  EXPECT_EQ(engine::Scene::Current(), nullptr);
}
