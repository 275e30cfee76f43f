// Hierarchy order of every "all X under Y" query, active-only and include-inactive finds.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::OtherTag;
using coretest::Tag;

namespace {

// Reduces the tags to their numbers in query order, so one comparison checks both which tags were
// found and their order. The pointers must not be null.
std::vector<int> Values(const std::vector<Tag*>& tags) {
  std::vector<int> v;
  for (Tag* t : tags) v.push_back(t->value);
  return v;
}

// R(1) { A(2, 3) { A1(4) { A1a(5) }, A2(6) }, B(7) { B1(8) } }, built in a scrambled creation order.
struct Tree {
  // Plain pointers into the scene, which owns the objects. A Tree is usable only while its scene
  // lives.
  engine::SceneObject *r, *a, *a1, *a1a, *a2, *b, *b1;
  explicit Tree(engine::Scene& scene) {
    r = scene.CreateObject("R");
    a = r->AddChild("A");
    b = r->AddChild("B");
    b1 = b->AddChild("B1");
    a1 = a->AddChild("A1");
    a2 = a->AddChild("A2");
    a1a = a1->AddChild("A1a");
    // The values number the tags in depth-first order, while the calls add them as 8, 6, 5, 2, 3,
    // 1, 4, 7. A query that returned creation order would fail. A carries two tags, 2 and 3, to
    // check the order within one object too.
    b1->AddComponent<Tag>(8);
    a2->AddComponent<Tag>(6);
    a1a->AddComponent<Tag>(5);
    a->AddComponent<Tag>(2);
    a->AddComponent<OtherTag>();
    a->AddComponent<Tag>(3);
    r->AddComponent<Tag>(1);
    a1->AddComponent<Tag>(4);
    b->AddComponent<Tag>(7);
  }
};

}  // namespace

TEST(Hierarchy, ComponentsInChildrenAreDepthFirstPreOrder) {
  engine::Scene scene;
  Tree t(scene);
  EXPECT_EQ(Values(t.r->GetComponentsInChildren<Tag>()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Values(t.a->GetComponentsInChildren<Tag>()), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(Values(scene.FindAll<Tag>()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(t.r->GetComponentInChildren<Tag>()->value, 1) << "the object itself comes first";
  EXPECT_EQ(t.a1a->GetComponentInParent<Tag>()->value, 5);
  EXPECT_EQ(t.a2->transform().gameObject(), t.a2);
  // The parent search starts at the object itself and climbs. From B1 it passes B and R, which
  // have no OtherTag, and ends with null; from A1a it climbs through A1 and finds the one on A.
  EXPECT_EQ(t.b1->GetComponentInParent<OtherTag>(), nullptr);
  EXPECT_EQ(t.a1a->GetComponentInParent<OtherTag>(), t.a->GetComponent<OtherTag>());
}

TEST(Hierarchy, ActiveOnlyAndIncludeInactiveQueries) {
  struct Case {
    const char* name;
    bool includeInactive;
    std::vector<int> expected;
  };
  // Switching A off removes 2 to 6 and switching B1 off removes 8, which leaves 1 on R and 7 on B.
  const Case cases[] = {
      {"active only", false, {1, 7}},
      {"include inactive", true, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene scene;
    Tree t(scene);
    t.a->SetActive(false);   // hides A and everything under it
    t.b1->SetActive(false);  // hides B1 only
    EXPECT_EQ(Values(t.r->GetComponentsInChildren<Tag>(c.includeInactive)), c.expected);
    EXPECT_EQ(Values(scene.FindAll<Tag>(c.includeInactive)), c.expected);
    // activeSelf is the object's own flag, which nobody touched. activeInHierarchy also depends on
    // the ancestors, and A is off.
    EXPECT_EQ(t.a1a->activeSelf(), true);
    EXPECT_EQ(t.a1a->activeInHierarchy(), false);
    // From inside an inactive subtree an active-only query finds nothing.
    EXPECT_EQ(t.a1->GetComponentInChildren<Tag>(c.includeInactive) != nullptr, c.includeInactive);
  }
}

TEST(Hierarchy, FindReturnsTheFirstComponentOfATypeInTheScene) {
  engine::Scene scene;
  EXPECT_EQ(scene.Find<OtherTag>(), nullptr);
  // Created before the Tree, so this root comes first in hierarchy order. That makes it the winner
  // below whenever inactive objects count.
  engine::SceneObject* hidden = scene.CreateObject("Hidden");
  hidden->SetActive(false);
  OtherTag* hiddenHub = hidden->AddComponent<OtherTag>();
  EXPECT_EQ(scene.Find<OtherTag>(), nullptr) << "inactive objects are skipped";
  EXPECT_EQ(scene.Find<OtherTag>(true), hiddenHub);
  Tree t(scene);  // a second root with an active OtherTag on A
  EXPECT_EQ(scene.Find<OtherTag>(), t.a->GetComponent<OtherTag>());
  EXPECT_EQ(scene.Find<OtherTag>(true), hiddenHub) << "hierarchy order: the first root wins";
  // Base-class queries see derived components.
  EXPECT_EQ(scene.Find<engine::Component>(true), hiddenHub);
}

TEST(Hierarchy, FindByNameAndPath) {
  engine::Scene scene;
  Tree t(scene);
  // Each slash goes down one level of direct children. FindInChildren, by contrast, searches the
  // whole subtree by name and reaches B1 under B.
  EXPECT_EQ(t.r->Find("A/A1/A1a"), t.a1a);
  EXPECT_EQ(t.r->Find("B"), t.b);
  EXPECT_EQ(t.r->Find("A1"), nullptr) << "a path names direct children";
  EXPECT_EQ(t.r->Find("A/Nope"), nullptr);
  EXPECT_EQ(t.r->FindInChildren("B1"), t.b1);
  EXPECT_EQ(scene.FindObject("A2"), t.a2);
  // A2 keeps its own flag but is now inactive through its parent, which is enough for active-only
  // searches to skip it.
  t.a->SetActive(false);
  EXPECT_EQ(scene.FindObject("A2"), nullptr) << "FindObject sees active objects only";
  EXPECT_EQ(t.r->FindInChildren("A2", true), t.a2);
  EXPECT_EQ(t.r->FindInChildren("A2", false), nullptr);
}

TEST(Hierarchy, ChildOrderSiblingIndexAndReparenting) {
  engine::Scene scene;
  Tree t(scene);
  EXPECT_EQ(t.a->siblingIndex(), 0);
  EXPECT_EQ(t.b->siblingIndex(), 1);
  EXPECT_EQ(t.r->childCount(), 2);
  EXPECT_EQ(t.r->child(1), t.b);
  EXPECT_TRUE(t.a1a->IsChildOf(t.r));
  EXPECT_FALSE(t.a1a->IsChildOf(t.b));

  t.a1->SetParent(t.b);  // appended as the last child of B
  EXPECT_EQ(t.a1->parent(), t.b);
  EXPECT_EQ(t.a1->siblingIndex(), 1);
  // A1 takes its subtree along: 4 and 5 leave their place after 3 and now follow B1's 8, because
  // A1 is B's last child.
  EXPECT_EQ(Values(t.r->GetComponentsInChildren<Tag>()), (std::vector<int>{1, 2, 3, 6, 7, 8, 4, 5}));

  {
    // Captured in its own block, so the expected error belongs to this one move. Accepting the
    // move would close a loop, with R below A1a and A1a below R.
    engine::LogCapture log;
    t.r->SetParent(t.a1a);  // under its own descendant: refused
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "descendant"));
  }
  EXPECT_EQ(t.r->parent(), nullptr);

  t.b->SetParent(nullptr);  // becomes a root of the scene, after R
  // Must be fatal: the next line indexes the second root, which would be out of bounds if the move
  // had failed.
  ASSERT_EQ(scene.roots().size(), 2u);
  EXPECT_EQ(scene.roots()[1].get(), t.b);
  EXPECT_EQ(t.b->siblingIndex(), 1);
}

// Mover's own flag stays on throughout. Only the parent changes, and each move must give exactly
// one callback, with no second Awake on the way back.
TEST(Hierarchy, ReparentingChangesEffectiveActivity) {
  coretest::Journal j;
  engine::Scene scene;
  engine::SceneObject* off = scene.CreateObject("Off");
  off->SetActive(false);
  engine::SceneObject* mover = scene.CreateObject("Mover");
  mover->AddComponent<coretest::Probe>(&j);
  // Drops the lines from the Probe waking when it was added.
  j.Take();
  mover->SetParent(off);
  EXPECT_FALSE(mover->activeInHierarchy());
  EXPECT_EQ(j.Take(), (std::vector<std::string>{"Mover:OnDisable"}));
  mover->SetParent(nullptr);
  EXPECT_EQ(j.Take(), (std::vector<std::string>{"Mover:OnEnable"}));
}

// An object constructed directly, without a scene, is a template, and so are the children added to
// it. Toggling a child's flag changes the flag but must call nothing on its components.
TEST(Hierarchy, TemplateTreesNeverWakeAndCanBeRearranged) {
  coretest::Journal j;
  auto tpl = std::make_unique<engine::SceneObject>("Tpl");
  engine::SceneObject* a = tpl->AddChild("A");
  engine::SceneObject* b = tpl->AddChild("B");
  a->AddComponent<coretest::Probe>(&j);
  a->SetActive(false);
  a->SetActive(true);
  EXPECT_TRUE(tpl->isTemplate());
  EXPECT_TRUE(a->isTemplate());
  EXPECT_TRUE(j.lines.empty());
  a->SetParent(b);
  EXPECT_EQ(a->parent(), b);
  {
    engine::LogCapture log;
    a->SetParent(nullptr);  // a template child has no scene to become a root of
    EXPECT_TRUE(log.Count(engine::LogLevel::Error) == 1);
  }
  EXPECT_EQ(a->parent(), b) << "the refused move leaves it where it was";
  EXPECT_EQ(b->Find("A"), a);
}

TEST(Hierarchy, LayersStayInRange) {
  engine::Scene scene;
  Tree t(scene);
  t.r->SetLayerRecursively(5);
  EXPECT_EQ(t.a1a->layer(), 5);
  // Capturing starts after the valid call, so the two errors counted come from 32 and -1, which
  // are both out of range. A refused value leaves the layer at the 5 set before.
  engine::LogCapture log;
  t.a->SetLayer(32);
  t.a->SetLayer(-1);
  EXPECT_EQ(t.a->layer(), 5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}
