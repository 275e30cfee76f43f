// Instantiate: deep copies of templates and live objects, with internal references remapped.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Channel.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::ExpectSameRotation;
using coretest::ExpectVec;
using coretest::Journal;
using coretest::Probe;
using coretest::Tag;
using coretest::Tick;
using Lines = std::vector<std::string>;

namespace {

// A plain struct with no engine base class: copying has to reach the reference inside it and still
// carry the weight over unchanged.
struct Pair {
  engine::Ref<Tag> tag;
  int weight = 0;
};

// Holds every kind of reference a game component keeps.
class Linker : public engine::Component {
  ENGINE_COMPONENT(Linker)
 public:
  engine::Ref<Tag> tag;                     // component -> component
  engine::Ref<engine::SceneObject> object;  // component -> object
  engine::Ref<engine::Transform> point;     // component -> transform
  // Set to the component that holds it. In a copy it must name the copy, not the original.
  engine::Ref<Linker> self;
  engine::Ref<engine::Component> base;  // through the base class
  std::vector<engine::Ref<Tag>> list;
  std::vector<Pair> pairs;  // refs nested in plain structs
  std::optional<engine::Ref<Tag>> maybe;
  engine::Ref<Tag> outside;  // to an object outside the copied tree
  engine::Ref<Tag> dead;     // to a component destroyed before the copy
  engine::Channel<int> OnPing{"Linker", "OnPing"};
  // Tells three cases apart: -1 means Awake has not run, -2 that it ran while tag was empty, and
  // any other number is the value it read through tag.
  int awakeSawTagValue = -1;
  glm::vec3 awakePosition{-1.0f};
  int value = 0;

 protected:
  // Records what is visible at the moment of waking. The tests use it to prove that references are
  // remapped and the pose is set before Awake, not just by the time Instantiate returns.
  void Awake() override {
    awakeSawTagValue = tag ? tag->value : -2;
    awakePosition = transform().position();
  }
};

// Enemy { Linker } with Body { Tag 1 } and Head { Tag 2, point "Tip" }.
struct Built {
  engine::SceneObject* root;
  Linker* linker;
};

// Works on a template root and on a live one alike. The list holds body then head while the pairs
// hold head then body, so links mixed up by position would show. On a live root the Linker wakes
// inside AddComponent, before its tag is set.
Built Build(engine::SceneObject* root, Tag* outside) {
  engine::SceneObject* body = root->AddChild("Body");
  engine::SceneObject* head = root->AddChild("Head");
  engine::SceneObject* tip = head->AddChild("Tip");
  tip->transform().SetLocalPosition({0, 0, 0.5f});
  Tag* bodyTag = body->AddComponent<Tag>(1);
  Tag* headTag = head->AddComponent<Tag>(2);
  Linker* l = root->AddComponent<Linker>();
  l->tag = headTag;
  l->object = body;
  l->point = &tip->transform();
  l->self = l;
  l->base = bodyTag;
  l->list = {bodyTag, headTag};
  l->pairs = {{headTag, 5}, {bodyTag, 6}};
  l->maybe = engine::Ref<Tag>(bodyTag);
  l->outside = outside;
  return {root, l};
}

// Looks the targets up by path under copyRoot and compares addresses, so a link left pointing into
// another tree with equal values still fails. Passing the original's own root checks that the
// original was left alone. A failed ASSERT ends only this helper; the calling test goes on.
void ExpectLinksInto(const Linker* copy, engine::SceneObject* copyRoot, Tag* outside) {
  engine::SceneObject* body = copyRoot->Find("Body");
  engine::SceneObject* head = copyRoot->Find("Head");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(copy->tag.get(), head->GetComponent<Tag>());
  EXPECT_EQ(copy->object.get(), body);
  EXPECT_EQ(copy->point.get(), &copyRoot->Find("Head/Tip")->transform());
  EXPECT_EQ(copy->self.get(), copy);
  EXPECT_EQ(copy->base.get(), body->GetComponent<Tag>());
  ASSERT_EQ(copy->list.size(), 2u);
  EXPECT_EQ(copy->list[0].get(), body->GetComponent<Tag>());
  EXPECT_EQ(copy->list[1].get(), head->GetComponent<Tag>());
  ASSERT_EQ(copy->pairs.size(), 2u);
  EXPECT_EQ(copy->pairs[0].tag.get(), head->GetComponent<Tag>());
  EXPECT_EQ(copy->pairs[1].weight, 6);
  ASSERT_TRUE(copy->maybe.has_value());
  EXPECT_EQ(copy->maybe->get(), body->GetComponent<Tag>());
  EXPECT_EQ(copy->outside.get(), outside) << "a reference out of the tree keeps pointing out";
}

}  // namespace

TEST(Instantiate, TemplateCopyRemapsInternalReferences) {
  engine::Scene scene;
  Tag* world = scene.CreateObject("World")->AddComponent<Tag>(9);
  auto tpl = std::make_unique<engine::SceneObject>("Enemy");
  Built b = Build(tpl.get(), world);

  engine::SceneObject* c1 = scene.Instantiate(*tpl);
  // A second copy from the same template shows that copies do not share links: each must point
  // into its own tree, not into the template or its sibling.
  engine::SceneObject* c2 = scene.Instantiate(*tpl);
  ASSERT_NE(c1, c2);
  EXPECT_EQ(c1->name(), "Enemy");
  EXPECT_EQ(c1->scene(), &scene);
  EXPECT_FALSE(c1->isTemplate());
  ExpectLinksInto(c1->GetComponent<Linker>(), c1, world);
  ExpectLinksInto(c2->GetComponent<Linker>(), c2, world);
  // The template is untouched and still points into itself.
  ExpectLinksInto(b.linker, tpl.get(), world);
  EXPECT_EQ(c1->GetComponent<Linker>()->awakeSawTagValue, 2) << "Awake runs after the copy is complete";
  EXPECT_EQ(b.linker->awakeSawTagValue, -1) << "template components never wake";
}

TEST(Instantiate, LiveObjectCopyRemapsIntoTheCopy) {
  engine::Scene scene;
  Tag* world = scene.CreateObject("World")->AddComponent<Tag>(9);
  Built live = Build(scene.CreateObject("Enemy"), world);
  // Lets the original live through a frame first, so the copy is taken from a running object and
  // not from one just built.
  Tick(scene);
  engine::SceneObject* parent = scene.CreateObject("Holder");
  engine::SceneObject* copy = scene.Instantiate(*live.root, parent);
  EXPECT_EQ(copy->parent(), parent);
  ExpectLinksInto(copy->GetComponent<Linker>(), copy, world);
  ExpectLinksInto(live.linker, live.root, world);
  // The live Linker recorded -2, because it woke before Build set its tag. The 2 can therefore
  // only come from the copy's own Awake, run after remapping.
  EXPECT_EQ(copy->GetComponent<Linker>()->awakeSawTagValue, 2);

  // A subtree copied on its own: references to its parent (outside the subtree) stay.
  engine::SceneObject* headCopy = scene.Instantiate(*live.root->Find("Head"));
  // With no parent given the copy becomes a root, even though its original sits under Enemy.
  EXPECT_EQ(headCopy->parent(), nullptr);
  EXPECT_NE(headCopy->Find("Tip"), nullptr);
}

TEST(Instantiate, CopiesStateButNotHandlersOrWakeState) {
  engine::Scene scene;
  auto tpl = std::make_unique<engine::SceneObject>("T");
  tpl->SetLayer(7);
  tpl->transform().SetLocalScale({2, 2, 2});
  engine::SceneObject* off = tpl->AddChild("Off");
  off->SetActive(false);
  off->transform().SetLocalPosition({1, 2, 3});
  off->transform().SetLocalRotation(engine::Transform::Euler({0, 90, 0}));
  Linker* l = tpl->AddComponent<Linker>();
  l->value = 42;
  // Fails the test if it ever runs. The Raise on the copy below passes only because the copied
  // channel has its name but no subscribers.
  l->OnPing.Subscribe([](int) { FAIL() << "handlers are not copied"; });
  Tag* disabled = tpl->AddComponent<Tag>(3);
  disabled->SetEnabled(false);

  engine::SceneObject* c = scene.Instantiate(*tpl);
  EXPECT_EQ(c->layer(), 7);
  ExpectVec(c->transform().localScale(), {2, 2, 2});
  engine::SceneObject* coff = c->Find("Off");
  ASSERT_NE(coff, nullptr);
  EXPECT_FALSE(coff->activeSelf());
  ExpectVec(coff->transform().localPosition(), {1, 2, 3});
  ExpectSameRotation(coff->transform().localRotation(), engine::Transform::Euler({0, 90, 0}));
  Linker* cl = c->GetComponent<Linker>();
  EXPECT_EQ(cl->value, 42);
  EXPECT_STREQ(cl->OnPing.name(), "OnPing");
  cl->OnPing.Raise(1);
  EXPECT_FALSE(c->GetComponent<Tag>()->enabled());
  // The template's Linker was never awake, so this state must come from the copy waking in the
  // scene and cannot have been copied.
  EXPECT_TRUE(cl->isActiveAndEnabled());
}

TEST(Instantiate, CopyWakesInHierarchyOrderOnlyWhenActive) {
  Journal j;
  engine::Scene scene;
  auto tpl = std::make_unique<engine::SceneObject>("T");
  tpl->AddComponent<Probe>(&j);
  tpl->AddChild("Kid")->AddComponent<Probe>(&j);
  EXPECT_TRUE(j.lines.empty());
  scene.Instantiate(*tpl);
  EXPECT_EQ(j.Take(), (Lines{"T:Awake", "T:OnEnable", "Kid:Awake", "Kid:OnEnable"}));
  // The flag is copied with the root, so the next copy arrives inactive and silent. Its first
  // activation then runs the same callbacks in the same order, parent before child.
  tpl->SetActive(false);
  engine::SceneObject* asleep = scene.Instantiate(*tpl);
  EXPECT_TRUE(j.lines.empty());
  asleep->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"T:Awake", "T:OnEnable", "Kid:Awake", "Kid:OnEnable"}));
  Tick(scene);
  // Both copies are started here, since no frame ran before. Every Start comes before the first
  // Update, and each phase covers both copies before the next phase begins.
  EXPECT_EQ(j.Take(), (Lines{"T:Start", "Kid:Start", "T:Start", "Kid:Start", "T:Update", "Kid:Update", "T:Update",
                             "Kid:Update", "T:LateUpdate", "Kid:LateUpdate", "T:LateUpdate", "Kid:LateUpdate"}));
}

TEST(Instantiate, ChangingATemplateChangesLaterCopiesOnly) {
  engine::Scene scene;
  auto tpl = std::make_unique<engine::SceneObject>("T");
  Tag* t = tpl->AddComponent<Tag>(1);
  // Taken before the edits and checked after them: it must still have value 1 and no children, so
  // nothing is shared with the template.
  engine::SceneObject* before = scene.Instantiate(*tpl);
  t->value = 2;
  tpl->AddChild("Extra")->AddComponent<Tag>(3);
  tpl->SetName("T2");
  engine::SceneObject* after = scene.Instantiate(*tpl);
  EXPECT_EQ(before->GetComponent<Tag>()->value, 1);
  EXPECT_EQ(before->childCount(), 0);
  EXPECT_EQ(after->GetComponent<Tag>()->value, 2);
  EXPECT_EQ(after->name(), "T2");
  ASSERT_NE(after->Find("Extra"), nullptr);
  EXPECT_EQ(after->Find("Extra")->GetComponent<Tag>()->value, 3);
}

TEST(Instantiate, WithPoseUnderAParent) {
  struct Case {
    const char* name;
    bool templateActive;
  };
  // The two cases differ in when Awake runs: inside Instantiate for the active template, and only
  // at the later SetActive for the inactive one.
  for (const Case& k : {Case{"active template", true}, Case{"inactive template", false}}) {
    SCOPED_TRACE(k.name);
    engine::Scene scene;
    engine::SceneObject* parent = scene.CreateObject("Parent");
    // Moved, turned and scaled so that world and local poses differ. If the given pose were taken
    // as local, a y of 2 would be doubled by the scale to a world y of 4.
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(engine::Transform::Euler({0, 90, 0}));
    parent->transform().SetLocalScale({2, 2, 2});
    auto tpl = std::make_unique<engine::SceneObject>("T");
    tpl->transform().SetLocalPosition({5, 5, 5});  // replaced by the given pose
    tpl->AddComponent<Linker>();
    tpl->SetActive(k.templateActive);
    const glm::vec3 pos(1, 2, 3);
    const glm::quat rot = engine::Transform::Euler({10, 20, 30});
    engine::SceneObject* c = scene.Instantiate(*tpl, parent, pos, rot);
    EXPECT_EQ(c->parent(), parent);
    ExpectVec(c->transform().position(), pos);
    ExpectSameRotation(c->transform().rotation(), rot);
    EXPECT_EQ(c->activeSelf(), k.templateActive);
    EXPECT_EQ(tpl->activeSelf(), k.templateActive) << "the original keeps its flag";
    Linker* l = c->GetComponent<Linker>();
    // Checked only for the active template: the inactive copy has not woken yet, and its
    // awakePosition still holds the initial -1 values.
    if (k.templateActive) ExpectVec(l->awakePosition, pos);  // Awake sees the final pose
    // Changes nothing for the copy that is already active and wakes the other one, which must then
    // see the same final pose.
    c->SetActive(true);
    ExpectVec(l->awakePosition, pos);
  }
}

TEST(Instantiate, LiveOriginalWithPoseKeepsRunning) {
  Journal j;
  engine::Scene scene;
  engine::SceneObject* live = scene.CreateObject("Live");
  live->AddComponent<Probe>(&j);
  j.Take();
  engine::SceneObject* c = scene.Instantiate(*live, nullptr, {1, 0, 0}, glm::quat(1, 0, 0, 0));
  // Original and copy share both the name and the journal, so their lines look alike. Exactly two
  // lines mean that only the copy woke; a pause and resume of the original would add an OnDisable
  // and an OnEnable.
  EXPECT_EQ(j.Take(), (Lines{"Live:Awake", "Live:OnEnable"})) << "the original gets no callbacks";
  EXPECT_TRUE(live->activeSelf());
  EXPECT_TRUE(live->GetComponent<Probe>()->isActiveAndEnabled());
  ExpectVec(c->transform().position(), {1, 0, 0});
}

TEST(Instantiate, DestroyedComponentsAreLeftOutAndReferencesToThemStayEmpty) {
  engine::Scene scene;
  engine::SceneObject* o = scene.CreateObject("O");
  Linker* l = o->AddComponent<Linker>();
  Tag* doomed = o->AddComponent<Tag>(1);
  l->dead = doomed;
  // No frame runs between this call and the copy. The reference must read empty at once, and the
  // copy must leave the component out without waiting for a Tick.
  scene.Destroy(doomed);
  EXPECT_FALSE(l->dead);
  engine::SceneObject* c = scene.Instantiate(*o);
  EXPECT_EQ(c->GetComponent<Tag>(), nullptr);
  EXPECT_FALSE(c->GetComponent<Linker>()->dead);
}

namespace {
// Counts before waiting, so StartCoroutine itself brings the counter to 1 and each frame adds one
// more. The counter must outlive the routine.
engine::Routine Forever(int* ticks) {
  while (true) {
    ++*ticks;
    co_await engine::NextFrame();
  }
}

// Keeps the handle as an ordinary field, so a copy of the component also gets a copy of the
// handle.
class Runner : public engine::Component {
  ENGINE_COMPONENT(Runner)
 public:
  engine::RoutineHandle handle;
  int ticks = 0;
};
}  // namespace

TEST(Instantiate, CopiedRoutineHandleDoesNotStopTheOriginalsRoutine) {
  engine::Scene scene;
  Runner* r = scene.CreateObject("R")->AddComponent<Runner>();
  r->handle = r->StartCoroutine(Forever(&r->ticks));
  engine::SceneObject* c = scene.Instantiate(*r->gameObject());
  Runner* cr = c->GetComponent<Runner>();
  EXPECT_EQ(cr->runningRoutineCount(), 0) << "routines are not copied";
  // The copied handle comes from the original's routine, which this component does not run.
  // Stopping through it must leave that routine alone.
  cr->StopCoroutine(cr->handle);
  EXPECT_TRUE(r->handle.IsRunning());
  Tick(scene);
  // One from StartCoroutine and one from the Tick. A stopped routine would have stayed at 1, and a
  // copied one would have raised the same counter further.
  EXPECT_EQ(r->ticks, 2);
}
