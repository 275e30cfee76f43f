// The frame loop keeps its lists of components to call between frames: every change that adds,
// removes or reorders a live component shows in the next frame, and each class is called in
// exactly the phases it overrides.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::Journal;
using coretest::Probe;
using coretest::Tick;
using Lines = std::vector<std::string>;

namespace {

// Overrides LateUpdate alone.
class LateOnly : public engine::Component {
  ENGINE_COMPONENT(LateOnly)
 public:
  Journal* journal = nullptr;

 protected:
  void LateUpdate() override { journal->Add(name() + ":LateOnly"); }
};

// Derives from a concrete component and overrides a phase its base does not, without a macro
// of its own.
class LateThenUpdate : public LateOnly {
 protected:
  void Update() override { journal->Add(name() + ":Update"); }
};

Probe* AddProbe(engine::SceneObject* o, Journal& j) {
  auto* p = o->AddComponent<Probe>(&j);
  p->recordFrames = true;
  return p;
}

// Only the Update lines, in order.
Lines Updates(Journal& j) {
  Lines out;
  for (const std::string& l : j.Take())
    if (l.size() > 7 && l.compare(l.size() - 7, 7, ":Update") == 0) out.push_back(l);
  return out;
}

// Two objects under `under` with only phase-less components, walked by a frame; the leaf.
engine::SceneObject* QuietSubtree(engine::Scene& s, engine::SceneObject* under) {
  engine::SceneObject* q = under->AddChild(under->name() + ".quiet");
  q->AddComponent<coretest::Tag>();
  engine::SceneObject* leaf = q->AddChild(under->name() + ".quiet.leaf");
  leaf->AddComponent<coretest::Tag>();
  Tick(s);
  return leaf;
}

struct ListCase {
  const char* what;
  // Builds a, b, c (each with a probe) and maybe more, then makes the change between frames.
  std::function<void(engine::Scene&, Journal&, engine::SceneObject* a, engine::SceneObject* b, engine::SceneObject* c)>
      change;
  Lines next;  // Update lines of the frame after the change
};

TEST(FrameLists, EveryChangeBetweenFramesShowsInTheNextFrame) {
  const std::vector<ListCase> cases = {
      {"nothing changes", [](auto&, auto&, auto*, auto*, auto*) {}, {"a:Update", "b:Update", "c:Update"}},
      {"a disabled component is skipped",
       [](auto&, auto&, auto*, auto* b, auto*) { b->template GetComponent<Probe>()->SetEnabled(false); },
       {"a:Update", "c:Update"}},
      {"an object deactivated and activated again is back in its place",
       [](auto& s, auto&, auto* a, auto*, auto*) {
         a->SetActive(false);
         Tick(s);
         a->SetActive(true);
       },
       {"a:Update", "b:Update", "c:Update"}},
      {"an object moved under a later one follows it",
       [](auto&, auto&, auto* a, auto*, auto* c) { a->SetParent(c); },
       {"b:Update", "c:Update", "a:Update"}},
      {"a second component on an earlier object comes before later objects",
       [](auto&, auto& j, auto* a, auto*, auto*) { AddProbe(a, j)->label = "a2"; },
       {"a:Update", "a2:Update", "b:Update", "c:Update"}},
      {"a destroyed component and a destroyed object are gone",
       [](auto& s, auto&, auto* a, auto*, auto* c) {
         s.Destroy(a->template GetComponent<Probe>());
         s.Destroy(c);
       },
       {"b:Update"}},
      {"a child created under the first object comes before its later siblings",
       [](auto&, auto& j, auto* a, auto*, auto*) { AddProbe(a->AddChild("a.child"), j); },
       {"a:Update", "a.child:Update", "b:Update", "c:Update"}},
      // A subtree without a phase anywhere is passed over by the walk once it has been seen:
      // whatever brings a phase into it must show.
      {"a component added deep in a subtree with no phase is called in its place",
       [](auto& s, auto& j, auto*, auto* b, auto*) { AddProbe(QuietSubtree(s, b), j); },
       {"a:Update", "b:Update", "b.quiet.leaf:Update", "c:Update"}},
      {"a child with a phase created in such a subtree is called in its place",
       [](auto& s, auto& j, auto*, auto* b, auto*) { AddProbe(QuietSubtree(s, b)->AddChild("new"), j); },
       {"a:Update", "b:Update", "new:Update", "c:Update"}},
      {"an object moved into such a subtree is called in its place",
       [](auto& s, auto&, auto* a, auto* b, auto*) { a->SetParent(QuietSubtree(s, b)); },
       {"b:Update", "a:Update", "c:Update"}},
      {"a copy made in such a subtree is called in its place",
       [](auto& s, auto&, auto*, auto*, auto* c) { s.Instantiate(*c, QuietSubtree(s, c)); },
       {"a:Update", "b:Update", "c:Update", "c:Update"}},
  };
  for (const ListCase& k : cases) {
    SCOPED_TRACE(k.what);
    Journal j;
    engine::Scene scene;
    engine::SceneObject* a = scene.CreateObject("a");
    engine::SceneObject* b = scene.CreateObject("b");
    engine::SceneObject* c = scene.CreateObject("c");
    for (auto* o : {a, b, c}) AddProbe(o, j);
    Tick(scene);
    j.Take();
    Tick(scene);
    EXPECT_EQ(Updates(j), (Lines{"a:Update", "b:Update", "c:Update"}));
    k.change(scene, j, a, b, c);
    j.Take();
    Tick(scene);
    EXPECT_EQ(Updates(j), k.next);
  }
}

TEST(FrameLists, EachClassIsCalledInThePhasesItOverrides) {
  Journal j;
  engine::Scene scene;
  scene.CreateObject("late")->AddComponent<LateOnly>()->journal = &j;
  scene.CreateObject("derived")->AddComponent<LateThenUpdate>()->journal = &j;
  scene.CreateObject("tag")->AddComponent<coretest::Tag>();
  Tick(scene);
  EXPECT_EQ(j.Take(), (Lines{"derived:Update", "late:LateOnly", "derived:LateOnly"}));
}

TEST(FrameLists, AnObjectMovedToAnotherSceneIsCalledThereOnly) {
  Journal j;
  engine::Scene first;
  engine::SceneObject* moving = first.CreateObject("moving");
  AddProbe(moving, j);
  engine::Scene second;
  engine::SceneObject* home = second.CreateObject("home");
  Tick(first);
  j.Take();
  moving->SetParent(home);
  Tick(first);
  EXPECT_TRUE(Updates(j).empty());
  Tick(second);
  EXPECT_EQ(Updates(j), (Lines{"moving:Update"}));
}

}  // namespace
