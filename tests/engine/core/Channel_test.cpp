// Event channels: order, nesting, owners, re-entrancy, exceptions, task channels and the trace.
#include "engine/core/Channel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "tests/engine/core/CoreTestKit.h"

using coretest::Journal;
using coretest::Tag;
using coretest::Tick;
using Lines = std::vector<std::string>;

namespace {

// A hub the way game code declares one: channels as public fields.
class Hub : public engine::Component {
  ENGINE_COMPONENT(Hub)
 public:
  // The first string is what hub() returns and the second what name() returns. Both go into each
  // trace record, as "hub" and "channel".
  engine::Channel<int> OnA{"Hub", "OnA"};
  engine::Channel<> OnB{"Hub", "OnB"};
  engine::TaskChannel<int> OnWork{"Hub", "OnWork"};
};

// Records trace records for the life of the test.
struct TraceSink {
  std::vector<engine::OrderedJson> records;
  // The sink lambda holds this object's address, so a TraceSink must stay where it was built: a
  // copy would leave the sink writing to the old one.
  TraceSink() {
    engine::Trace::SetSink([this](const engine::OrderedJson& r) { records.push_back(r); });
  }
  // A null sink turns tracing off again. Without this, a later raise in another test would push
  // into a records vector that no longer exists.
  ~TraceSink() { engine::Trace::SetSink(nullptr); }
};

}  // namespace

TEST(Channel, HandlersRunInSubscriptionOrderWithTheArguments) {
  Journal j;
  engine::Channel<int, std::string> ch{"Hub", "OnX"};
  ch.Raise(1, "nobody listens");  // no handlers: nothing happens
  EXPECT_FALSE(ch.HasHandlers());
  // The name is captured by value because the loop variable changes on each pass; a reference
  // would dangle once the loop ends.
  for (const char* name : {"first", "second", "third"})
    ch.Subscribe([&j, name](int n, std::string s) { j.Add(std::string(name) + " " + std::to_string(n) + " " + s); });
  EXPECT_TRUE(ch.HasHandlers());
  ch.Raise(7, "go");
  // Calling the channel like a function does the same as Raise.
  ch(8, "again");
  EXPECT_EQ(j.Take(),
            (Lines{"first 7 go", "second 7 go", "third 7 go", "first 8 again", "second 8 again", "third 8 again"}));
  EXPECT_STREQ(ch.hub(), "Hub");
  EXPECT_STREQ(ch.name(), "OnX");
}

// A raise is a plain synchronous call. b.Raise(2) runs b1 and b2 to the end before control returns
// to the first handler of a, so "a1 after b" still comes ahead of "a2".
TEST(Channel, AHandlerThatRaisesAnotherChannelNestsThatRaise) {
  Journal j;
  engine::Channel<int> a{"Hub", "OnA"};
  engine::Channel<int> b{"Hub", "OnB"};
  a.Subscribe([&](int n) {
    j.Add("a1");
    b.Raise(n + 1);
    j.Add("a1 after b");
  });
  a.Subscribe([&](int) { j.Add("a2"); });
  b.Subscribe([&](int n) { j.Add("b1 " + std::to_string(n)); });
  b.Subscribe([&](int) { j.Add("b2"); });
  a.Raise(1);
  EXPECT_EQ(j.Take(), (Lines{"a1", "b1 2", "b2", "a1 after b", "a2"}));
}

// Each nested raise walks the whole handler list before the outer one goes on. Raise(0) logs
// "outer 0" and raises 1, which logs "outer 1" and raises 2, which logs "outer 2" and stops at the
// n < 2 test. The second handler then runs as the calls unwind: 2, 1, 0.
TEST(Channel, RaisingTheSameChannelFromItsHandler) {
  Journal j;
  engine::Channel<int> ch{"Hub", "OnA"};
  ch.Subscribe([&](int n) {
    j.Add("outer " + std::to_string(n));
    if (n < 2) ch.Raise(n + 1);
  });
  ch.Subscribe([&](int n) { j.Add("second " + std::to_string(n)); });
  ch.Raise(0);
  EXPECT_EQ(j.Take(), (Lines{"outer 0", "outer 1", "outer 2", "second 2", "second 1", "second 0"}));
}

TEST(Channel, HandlerOfADestroyedOwnerIsSkipped) {
  Journal j;
  engine::Scene scene;
  engine::Channel<int> ch{"Hub", "OnA"};
  Tag* keeper = scene.CreateObject("Keeper")->AddComponent<Tag>(1);
  Tag* doomed = scene.CreateObject("Doomed")->AddComponent<Tag>(2);
  engine::SceneObject* objectOwner = scene.CreateObject("ObjectOwner");
  // The first argument is the owner, either a component or a scene object. The handler lives only
  // as long as its owner, which is why the lambda may capture the raw pointer.
  ch.Subscribe(keeper, [&j, keeper](int) { j.Add("keeper " + std::to_string(keeper->value)); });
  ch.Subscribe(doomed, [&j, doomed](int) { j.Add("doomed " + std::to_string(doomed->value)); });
  ch.Subscribe(objectOwner, [&j, objectOwner](int) { j.Add("object " + objectOwner->name()); });
  ch.Raise(0);
  EXPECT_EQ(j.Take(), (Lines{"keeper 1", "doomed 2", "object ObjectOwner"}));
  // No frame is running here, so both owners are freed before Destroy returns.
  scene.Destroy(doomed->gameObject());
  scene.Destroy(objectOwner);
  ch.Raise(0);  // the skipped handlers would read freed memory
  EXPECT_EQ(j.Take(), (Lines{"keeper 1"}));
  EXPECT_TRUE(ch.HasHandlers());
  EXPECT_EQ(ch.handlerCount(), 1u) << "dead handlers are dropped";
}

// Inside a frame Destroy only marks the object, and its owner link stays live until the frame
// ends. Raise(1) therefore reaches the listener after its own Destroy call, while Raise(2), made
// after the Tick, finds the owner gone.
TEST(Channel, OwnerDestroyedDuringAFrameStillHearsUntilTheFrameEnds) {
  Journal j;
  engine::Scene scene;
  Hub* hub = scene.CreateObject("Hub")->AddComponent<Hub>();
  coretest::Probe* listener = scene.CreateObject("L")->AddComponent<coretest::Probe>();
  hub->OnA.Subscribe(listener, [&j](int n) { j.Add("heard " + std::to_string(n)); });
  listener->onUpdate = [&](coretest::Probe& self) {
    // Makes the hook run once. Probe runs a copy of the hook, so clearing the member does not free
    // the lambda being executed.
    self.onUpdate = nullptr;
    scene.Destroy(self.gameObject());
    hub->OnA.Raise(1);
  };
  Tick(scene);
  hub->OnA.Raise(2);
  EXPECT_EQ(j.Take(), (Lines{"heard 1"}));
}

TEST(Channel, HandlerDestroyingTheHubOutsideAFrame) {
  // A platform notification (pause, quit) is raised between frames; a handler that destroys
  // the hub holding the channel must not free it under the raise.
  engine::Scene scene;
  Journal j;
  Hub* hub = scene.CreateObject("Hub")->AddComponent<Hub>();
  engine::Ref<Hub> ref(hub);
  // The hub owns both handlers as well as the channel, so freeing it at once would take away the
  // channel, the running lambda and the second handler together.
  hub->OnA.Subscribe(hub, [&, hub](int) {
    scene.Destroy(hub->gameObject());
    j.Add("destroy asked");
  });
  hub->OnA.Subscribe(hub, [&](int) { j.Add("second"); });
  hub->OnA.Raise(1);
  EXPECT_EQ(j.Take(), (Lines{"destroy asked", "second"}));
  // The hub outlives the raise although no frame is running; the end of the next Tick removes it.
  EXPECT_TRUE(ref);
  Tick(scene);
  EXPECT_FALSE(ref);
}

// A raise covers just the handlers present when it began. The first raise logs "first" and adds a
// handler; the second logs "first" and "added", and adds one more that would be heard from a third
// raise on.
TEST(Channel, SubscribingDuringARaiseRunsFromTheNextRaise) {
  Journal j;
  engine::Channel<> ch{"Hub", "OnB"};
  ch.Subscribe([&] {
    j.Add("first");
    ch.Subscribe([&] { j.Add("added"); });
  });
  ch.Raise();
  EXPECT_EQ(j.Take(), (Lines{"first"}));
  ch.Raise();
  EXPECT_EQ(j.Take(), (Lines{"first", "added"}));
}

TEST(Channel, UnsubscribeRemovesEveryHandlerOfAnOwner) {
  Journal j;
  engine::Scene scene;
  engine::Channel<> ch{"Hub", "OnB"};
  Tag* a = scene.CreateObject("A")->AddComponent<Tag>();
  Tag* b = scene.CreateObject("B")->AddComponent<Tag>();
  ch.Subscribe(a, [&] {
    j.Add("a1");
    ch.Unsubscribe(b);  // during the raise: b's later handler does not run
  });
  ch.Subscribe(b, [&] { j.Add("b"); });
  ch.Subscribe(a, [&] { j.Add("a2"); });
  // A handler without an owner is not touched by Unsubscribe, which matches on the owner.
  ch.Subscribe([&] { j.Add("unowned"); });
  ch.Raise();
  EXPECT_EQ(j.Take(), (Lines{"a1", "a2", "unowned"}));
  // Takes out both "a1" and "a2" in one call.
  ch.Unsubscribe(a);
  ch.Raise();
  EXPECT_EQ(j.Take(), (Lines{"unowned"}));
  EXPECT_EQ(ch.handlerCount(), 1u);
  // Subscribe and unsubscribe again and again without a raise: no growth.
  for (int i = 0; i < 50; ++i) {
    // If removed entries lingered until a raise, the count would reach 51 after the 50 passes
    // instead of staying at 1.
    ch.Subscribe(a, [] {});
    ch.Unsubscribe(a);
  }
  EXPECT_EQ(ch.handlerCount(), 1u);
  // The cast gives the null a pointer type, which a bare nullptr lacks.
  ch.Unsubscribe(static_cast<Tag*>(nullptr));  // harmless
}

TEST(Channel, ClearDuringARaiseEndsItSafely) {
  Journal j;
  engine::Channel<> ch{"Hub", "OnB"};
  std::string label = "cleared";
  // label is captured by value, so it lives inside the stored handler. Were Clear to destroy that
  // handler on the spot, the next line would read a freed string.
  ch.Subscribe([&ch, &j, label] {
    ch.Clear();
    j.Add(label);  // the running handler's captures are still valid
  });
  ch.Subscribe([&] { j.Add("never"); });
  ch.Raise();
  EXPECT_EQ(j.Take(), (Lines{"cleared"}));
  EXPECT_FALSE(ch.HasHandlers());
  // A cleared channel accepts new handlers, and none of the old ones come back.
  ch.Subscribe([&] { j.Add("new"); });
  ch.Raise();
  EXPECT_EQ(j.Take(), (Lines{"new"}));
}

TEST(Channel, AThrowingHandlerEndsTheRaise) {
  Journal j;
  engine::Channel<int> ch{"Hub", "OnA"};
  ch.Subscribe([&](int) { j.Add("before"); });
  ch.Subscribe([&](int n) {
    if (n == 1) throw std::runtime_error("bad handler");
    j.Add("thrower calm");
  });
  ch.Subscribe([&](int) { j.Add("after"); });
  // The exception passes through Raise to the caller, and "after" is not reached.
  EXPECT_THROW(ch.Raise(1), std::runtime_error);
  EXPECT_EQ(j.Take(), (Lines{"before"}));
  // The channel is usable afterwards, with all handlers.
  ch.Raise(2);
  // Take emptied the journal above, so "before" here comes from the second raise: the throw
  // removed no handler and left no raise half open.
  EXPECT_EQ(j.Take(), (Lines{"before", "thrower calm", "after"}));
}

TEST(Channel, CopyKeepsNamesNotHandlers) {
  engine::Channel<> a{"Hub", "OnB"};
  int calls = 0;
  a.Subscribe([&] { ++calls; });
  // Copying must not carry the subscription along, or b.Raise() would count a call meant for a.
  engine::Channel<> b = a;
  b.Raise();
  EXPECT_EQ(calls, 0);
  EXPECT_STREQ(b.name(), "OnB");
  engine::Channel<> c;
  // Assignment replaces the names of a default-built channel and, like copying, brings no
  // handlers.
  c = a;
  EXPECT_STREQ(c.hub(), "Hub");
  EXPECT_FALSE(c.HasHandlers());
}

// Invoke runs every live handler in order but hands back one task, that of the last. Comparing
// state() pointers shows it is the very task the handler returned.
TEST(TaskChannel, ReturnsTheLastLiveHandlersTask) {
  engine::Scene scene;
  auto first = std::make_shared<engine::TaskState>();
  auto second = std::make_shared<engine::TaskState>();
  engine::TaskChannel<int> ch{"Hub", "OnWork"};
  engine::Task none = ch.Invoke(1);
  EXPECT_TRUE(none.IsDone()) << "no handlers: a completed task";
  EXPECT_FALSE(none.IsFailed());

  Tag* owner = scene.CreateObject("Owner")->AddComponent<Tag>();
  std::vector<int> seen;
  ch.Subscribe([&](int n) {
    seen.push_back(n);
    return engine::Task(first);
  });
  ch.Subscribe(owner, [&](int n) {
    seen.push_back(n * 10);
    return engine::Task(second);
  });
  engine::Task t = ch.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 20}));
  EXPECT_EQ(t.state(), second);
  scene.Destroy(owner->gameObject());
  // With the owner dead, the first handler is now the last live one, so its task is returned and
  // 30 never enters seen.
  EXPECT_EQ(ch.Invoke(3).state(), first) << "a dead owner's handler is skipped";
  EXPECT_EQ(seen, (std::vector<int>{2, 20, 3}));
}

TEST(ChannelTrace, EveryRaiseIsRecordedWithHubChannelAndArguments) {
  engine::Scene scene;
  engine::SceneObject* enemy = scene.CreateObject("Enemy_3");
  Tag* tag = enemy->AddComponent<Tag>();
  engine::Channel<int, float, bool, std::string, glm::vec3, Tag*, engine::SceneObject*, Tag*> ch{"EnemyFeature",
                                                                                                 "OnGetDamage"};
  ch.Subscribe([](int, float, bool, std::string, glm::vec3, Tag*, engine::SceneObject*, Tag*) {});
  {
    ch.Raise(1, 2.5f, true, "x", {1, 2, 3}, tag, enemy, nullptr);  // trace off: nothing recorded, no crash
    TraceSink sink;
    // Two frames of 1/60 s give the record frame 2 and t 0.033333, which is 2/60 to six decimals.
    Tick(scene, 2);
    ch.Raise(4, 0.5f, false, "arrow", {0, 1, 0}, tag, enemy, nullptr);
    engine::TaskChannel<int> work{"Hub", "OnWork"};
    work.Subscribe([](int) { return engine::Task::Completed(); });
    work.Invoke(9);
    // Raises nobody hears are not recorded: no handlers, or only a destroyed owner's.
    engine::Channel<int> quiet{"Hub", "OnQuiet"};
    quiet.Raise(1);
    Tag* gone = scene.CreateObject("Gone")->AddComponent<Tag>();
    quiet.Subscribe(gone, [](int) {});
    engine::TaskChannel<int> quietWork{"Hub", "OnQuietWork"};
    quietWork.Subscribe(gone, [](int) { return engine::Task::Completed(); });
    scene.Destroy(gone->gameObject());
    quiet.Raise(2);
    quietWork.Invoke(3);
    // Two records: the OnGetDamage raise and the OnWork call. The two quiet raises and the quiet
    // Invoke add none.
    ASSERT_EQ(sink.records.size(), 2u);
    const engine::OrderedJson& r = sink.records[0];
    // A component or object argument is written as its object's name, so tag and enemy both give
    // "Enemy_3". A null pointer becomes null and a vector an array of three numbers.
    const engine::OrderedJson expected = engine::OrderedJson::parse(R"({"frame":2,"t":0.033333,"kind":"channel",
        "hub":"EnemyFeature","channel":"OnGetDamage",
        "args":[4,0.5,false,"arrow",[0.0,1.0,0.0],"Enemy_3","Enemy_3",null]})");
    // Comparing the dumped text checks the order of the keys as well as their values.
    EXPECT_EQ(r.dump(), expected.dump());
    EXPECT_EQ(sink.records[1]["channel"], "OnWork");
    EXPECT_EQ(sink.records[1]["args"], engine::OrderedJson::array({9}));
  }
  // The sink went out of scope with the block above, and its destructor switched tracing off.
  EXPECT_FALSE(engine::Trace::enabled());
}

// No frame has run, so frame and t are both zero. The fields passed to Emit follow the three fixed
// keys, and a call without fields leaves just those three.
TEST(ChannelTrace, EmitPutsFrameTimeAndKindFirst) {
  engine::Scene scene;
  TraceSink sink;
  engine::Trace::Emit("state", {{"run", "Playing"}});
  engine::Trace::Emit("bare");
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].dump(), R"({"frame":0,"t":0.0,"kind":"state","run":"Playing"})");
  EXPECT_EQ(sink.records[1].dump(), R"({"frame":0,"t":0.0,"kind":"bare"})");
}
