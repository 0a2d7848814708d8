// The event bus: delivery order, duplicates, errors inside listeners, deferral of changes made
// during a publish (also nested), receiver-wide removal, and receivers freed by the engine.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Events/EventBus.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/counting_new.h"
#include "support/fixture.h"

namespace {

using GameTemplate::Events::EventBus;
using GameTemplate::Events::Listener;

struct Ping {
  int value = 7;
};
struct Pong {
  int value = 0;
};

std::vector<std::string> calls;

// A receiver that records "<name>:<value>" and then runs an optional action.
struct Recorder {
  explicit Recorder(std::string n) : name(std::move(n)) {}
  std::string name;
  std::function<void()> action;
  void OnPing(const Ping& p) {
    calls.push_back(name + ":" + std::to_string(p.value));
    if (action) action();
  }
  void OnPong(const Pong& p) { calls.push_back(name + "/pong:" + std::to_string(p.value)); }
  void Peek(const Ping& p) const { calls.push_back(name + ".peek:" + std::to_string(p.value)); }
};

void FreePing(const Ping& p) { calls.push_back("free:" + std::to_string(p.value)); }

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventBus::Clear();
    calls.clear();
  }
  void TearDown() override { EventBus::Clear(); }
  std::vector<std::string> Take() {
    auto out = calls;
    calls.clear();
    return out;
  }
  eng::LogCapture log;
  Recorder a{"a"}, b{"b"}, c{"c"}, d{"d"};
};

using V = std::vector<std::string>;

TEST_F(EventBusTest, PublishWithoutListenersDoesNothingAndLogsNothing) {
  EventBus::Publish(Ping{1});
  EventBus::PublishEmpty<Pong>();
  EventBus::Unsubscribe<Ping>(&a, &Recorder::OnPing);  // never subscribed
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(EventBus::HasEntry<Ping>());
}

TEST_F(EventBusTest, ListenersRunInSubscriptionOrderOnceEachWithTheirOwnType) {
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&FreePing);
  EventBus::Subscribe<Ping>(&b, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);  // duplicate: kept once
  EventBus::Subscribe<Ping>(&FreePing);              // duplicate: kept once
  EventBus::Subscribe<Ping>(&a, &Recorder::Peek);    // another operation of the same receiver
  EventBus::Subscribe<Pong>(&a, &Recorder::OnPong);
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 4);
  EventBus::Publish(Ping{3});
  EXPECT_EQ(Take(), (V{"a:3", "free:3", "b:3", "a.peek:3"}));
  EventBus::PublishEmpty<Ping>();
  EXPECT_EQ(Take(), (V{"a:7", "free:7", "b:7", "a.peek:7"}));
  EventBus::PublishEmpty<Pong>();
  EXPECT_EQ(Take(), (V{"a/pong:0"}));
}

TEST_F(EventBusTest, ThrowingListenerIsLoggedWithItsPositionAndTheRestStillRun) {
  b.action = [] { throw std::runtime_error("boom"); };
  c.action = [] { throw 42; };
  for (Recorder* r : {&a, &b, &c, &d}) EventBus::Subscribe<Ping>(r, &Recorder::OnPing);
  EventBus::Publish(Ping{1});
  EXPECT_EQ(Take(), (V{"a:1", "b:1", "c:1", "d:1"}));
  ASSERT_EQ(log.Count(eng::LogLevel::Error), 2);
  EXPECT_EQ(log.lines()[0].text, "[EventBus] Error in Ping listener [1]: boom");
  EXPECT_EQ(log.lines()[1].text, "[EventBus] Error in Ping listener [2]: unknown error");
  // The throw left no deferral behind: changes apply at once again.
  EventBus::Unsubscribe<Ping>(&b, &Recorder::OnPing);
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 3);
}

TEST_F(EventBusTest, ChangesDuringAPublishWaitForItsEnd) {
  // a adds d and removes c; c still hears this event, d first hears the next one.
  a.action = [this] {
    EventBus::Subscribe<Ping>(&d, &Recorder::OnPing);
    EventBus::Unsubscribe<Ping>(&c, &Recorder::OnPing);
    EXPECT_EQ(EventBus::ListenerCount<Ping>(), 3);  // nothing applied yet
  };
  for (Recorder* r : {&a, &b, &c}) EventBus::Subscribe<Ping>(r, &Recorder::OnPing);
  EventBus::Publish(Ping{1});
  EXPECT_EQ(Take(), (V{"a:1", "b:1", "c:1"}));
  a.action = nullptr;
  EventBus::Publish(Ping{2});
  EXPECT_EQ(Take(), (V{"a:2", "b:2", "d:2"}));
}

TEST_F(EventBusTest, SubscribeAndUnsubscribeInOnePublishLeaveTheListenerSubscribedAtTheEnd) {
  struct Case {
    const char* name;
    bool unsubscribeFirst;
  };
  for (const Case& k : {Case{"subscribe then unsubscribe", false}, Case{"unsubscribe then subscribe", true}}) {
    SCOPED_TRACE(k.name);
    EventBus::Clear();
    a.action = [&] {
      if (k.unsubscribeFirst) EventBus::Unsubscribe<Ping>(&b, &Recorder::OnPing);
      EventBus::Subscribe<Ping>(&b, &Recorder::OnPing);
      if (!k.unsubscribeFirst) EventBus::Unsubscribe<Ping>(&b, &Recorder::OnPing);
    };
    for (Recorder* r : {&a, &b, &c}) EventBus::Subscribe<Ping>(r, &Recorder::OnPing);
    EventBus::Publish(Ping{1});
    EXPECT_EQ(Take(), (V{"a:1", "b:1", "c:1"}));
    a.action = nullptr;
    EventBus::Publish(Ping{2});
    EXPECT_EQ(Take(), (V{"a:2", "c:2", "b:2"}));  // b moved to the end
  }
}

TEST_F(EventBusTest, NestedPublishAppliesDeferredChangesWhenItEnds) {
  int depth = 0;
  a.action = [&] {
    if (depth++ > 0) return;
    EventBus::Subscribe<Ping>(&c, &Recorder::OnPing);  // deferred: Ping is being published
    EventBus::Publish(Ping{9});                        // nested: own snapshot {a, b}; applies c at its end
    EXPECT_EQ(EventBus::ListenerCount<Ping>(), 3);
    EventBus::Unsubscribe<Ping>(&b, &Recorder::OnPing);  // applies at once now
    EXPECT_EQ(EventBus::ListenerCount<Ping>(), 2);
  };
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&b, &Recorder::OnPing);
  EventBus::Publish(Ping{1});
  // The outer publish keeps its own snapshot {a, b}: b still hears it after the nested one.
  EXPECT_EQ(Take(), (V{"a:1", "a:9", "b:9", "b:1"}));
  EventBus::Publish(Ping{2});
  EXPECT_EQ(Take(), (V{"a:2", "c:2"}));
}

TEST_F(EventBusTest, PublishingOneTypeDoesNotDeferChangesToAnother) {
  a.action = [this] {
    EventBus::Subscribe<Pong>(&b, &Recorder::OnPong);
    EXPECT_EQ(EventBus::ListenerCount<Pong>(), 1);
    EventBus::Publish(Pong{4});
  };
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Publish(Ping{1});
  EXPECT_EQ(Take(), (V{"a:1", "b/pong:4"}));
}

TEST_F(EventBusTest, UnsubscribingTheLastListenerDropsTheType) {
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&a, &Recorder::Peek);
  EventBus::Unsubscribe<Ping>(&a, &Recorder::OnPing);
  EXPECT_TRUE(EventBus::HasEntry<Ping>());
  EventBus::Unsubscribe<Ping>(&a, &Recorder::Peek);
  EXPECT_FALSE(EventBus::HasEntry<Ping>());
  EventBus::Publish(Ping{1});
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, EmptyListenersAreRefusedWithAWarningOnSubscribeAndSilentlyOnUnsubscribe) {
  Recorder* nobody = nullptr;
  void (*noFunction)(const Ping&) = nullptr;
  EventBus::Subscribe<Ping>(nobody, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(noFunction);
  EventBus::Subscribe<Pong>(Listener<Pong>{});
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Warning);
  EXPECT_EQ(log.lines()[0].text, "[EventBus] Null listener for Ping");
  EXPECT_EQ(log.lines()[2].text, "[EventBus] Null listener for Pong");
  EXPECT_FALSE(EventBus::HasEntry<Ping>());
  log.Clear();
  EventBus::Unsubscribe<Ping>(nobody, &Recorder::OnPing);
  EventBus::Unsubscribe<Ping>(Listener<Ping>{});
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EventBusTest, UnsubscribeAllRemovesEveryListenerOfTheReceiverAndKeepsTheOthersInOrder) {
  EventBus::Subscribe<Ping>(&b, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&FreePing);
  EventBus::Subscribe<Ping>(&a, &Recorder::Peek);
  EventBus::Subscribe<Ping>(&c, &Recorder::OnPing);
  EventBus::Subscribe<Pong>(&a, &Recorder::OnPong);
  EventBus::UnsubscribeAll(&a);
  EventBus::UnsubscribeAll<Recorder>(nullptr);
  EventBus::Publish(Ping{1});
  EventBus::Publish(Pong{2});
  EXPECT_EQ(Take(), (V{"b:1", "free:1", "c:1"}));
  EXPECT_TRUE(EventBus::HasEntry<Pong>());  // emptied, not dropped
  EXPECT_EQ(EventBus::ListenerCount<Pong>(), 0);
}

TEST_F(EventBusTest, UnsubscribeAllDuringAPublishAppliesAtOnceButTheSnapshotStands) {
  a.action = [this] { EventBus::UnsubscribeAll(&b); };
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&b, &Recorder::OnPing);
  EventBus::Publish(Ping{1});
  EXPECT_EQ(Take(), (V{"a:1", "b:1"}));
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 1);
}

TEST_F(EventBusTest, ClearForgetsEveryTypeAndClearOfOneTypeForgetsOnlyIt) {
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Pong>(&a, &Recorder::OnPong);
  EventBus::Clear<Ping>();
  EventBus::Publish(Ping{1});
  EventBus::Publish(Pong{1});
  EXPECT_EQ(Take(), (V{"a/pong:1"}));
  EventBus::Clear();
  EventBus::Publish(Pong{2});
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, ClearOfATypeDuringItsPublishEndsTheDeferral) {
  a.action = [this] {
    EventBus::Subscribe<Ping>(&c, &Recorder::OnPing);  // deferred, then forgotten by Clear<Ping>
    EventBus::Clear<Ping>();
    EventBus::Subscribe<Ping>(&d, &Recorder::OnPing);  // at once: Ping is no longer marked
  };
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(&b, &Recorder::OnPing);
  EventBus::Publish(Ping{1});
  EXPECT_EQ(Take(), (V{"a:1", "b:1"}));
  a.action = nullptr;
  EventBus::Publish(Ping{2});
  EXPECT_EQ(Take(), (V{"d:2"}));
}

// Publishing, also from inside a listener of the same type many times over, allocates nothing:
// the listeners are called where they are held, no list of them is copied.
struct Nester {
  bool nests = false;
  int calls = 0;
  void OnPing(const Ping& p) {
    ++calls;
    if (nests && p.value < 16) EventBus::Publish(Ping{p.value + 1});
  }
};

TEST_F(EventBusTest, PublishingAllocatesNothingAlsoNestedManyTimesOver) {
  Nester first{true}, second;
  EventBus::Subscribe<Ping>(&first, &Nester::OnPing);
  EventBus::Subscribe<Ping>(&second, &Nester::OnPing);
  g_allocations = 0;
  g_counting = true;
  EventBus::Publish(Ping{0});  // seventeen publishes, one inside the other
  EventBus::Publish(Ping{0});
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  EXPECT_EQ(first.calls, 2 * 17);
  EXPECT_EQ(second.calls, 2 * 17);
}

// A component receiver: the bus must never call into it once the engine has freed it.
class PingCounter : public eng::Component {
 public:
  void OnPing(const Ping&) { ++*count; }
  int* count = nullptr;
};

class EventBusEngineTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventBus::Clear();
  }
  void TearDown() override {
    EventBus::Clear();
    EngineTest::TearDown();
  }
};

TEST_F(EventBusEngineTest, ListenersOfAFreedComponentAreSkippedAndDropped) {
  int first = 0, second = 0;
  auto* gone = engine->CreateObject("Gone").AddComponent<PingCounter>();
  auto* kept = engine->CreateObject("Kept").AddComponent<PingCounter>();
  gone->count = &first;
  kept->count = &second;
  EventBus::Subscribe<Ping>(gone, &PingCounter::OnPing);
  EventBus::Subscribe<Ping>(kept, &PingCounter::OnPing);
  EventBus::Publish(Ping{});
  engine->Destroy(&gone->object());
  Frames(1);
  EventBus::Publish(Ping{});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 1);
}

TEST_F(EventBusEngineTest, AListenerThatFreesALaterReceiverStopsItsCall) {
  int count = 0;
  auto* victim = engine->CreateObject("Victim").AddComponent<PingCounter>();
  victim->count = &count;
  Recorder killer{"killer"};
  eng::Ref<PingCounter> target(victim);
  killer.action = [&] {
    if (target) engine->DestroyImmediate(&target->object());
  };
  EventBus::Subscribe<Ping>(&killer, &Recorder::OnPing);
  EventBus::Subscribe<Ping>(victim, &PingCounter::OnPing);
  EventBus::Publish(Ping{1});
  EXPECT_EQ(count, 0);
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 2);  // dropped on the next publish
  EventBus::Publish(Ping{2});
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 1);
}

// A receiver with a handle, built by hand into one piece of storage so that the next one is
// certain to live at the same address as the freed one.
struct HandledRecorder : eng::Handleable {
  explicit HandledRecorder(std::string n) : name(std::move(n)) {}
  virtual ~HandledRecorder() = default;
  std::string name;
  void OnPing(const Ping& p) { calls.push_back(name + ":" + std::to_string(p.value)); }
};
// Another face of the same receiver, without a handle of its own.
struct PingFace {
  virtual ~PingFace() = default;
};
struct FacedRecorder : HandledRecorder, PingFace {
  using HandledRecorder::HandledRecorder;
};

TEST_F(EventBusTest, ANewReceiverAtAFreedReceiversAddressIsAReceiverOfItsOwn) {
  alignas(FacedRecorder) unsigned char storage[sizeof(FacedRecorder)];
  auto* first = new (storage) FacedRecorder("first");
  EventBus::Subscribe<Ping>(first, &HandledRecorder::OnPing);
  first->~FacedRecorder();  // freed without unsubscribing
  auto* second = new (storage) FacedRecorder("second");
  ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
  EventBus::Subscribe<Ping>(second, &HandledRecorder::OnPing);
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 2) << "the new receiver is not taken for the freed one";
  EventBus::Publish(Ping{1});
  EXPECT_EQ(Take(), (V{"second:1"}));
  EXPECT_EQ(EventBus::ListenerCount<Ping>(), 1) << "only the freed receiver's entry is dropped";

  // Unsubscribing the freed receiver's twin does not touch the live one; reached through its
  // interface, the live one is still known by its handle.
  EventBus::Subscribe<Ping>(&a, &Recorder::OnPing);
  second->~FacedRecorder();
  auto* third = new (storage) FacedRecorder("third");
  EventBus::Subscribe<Ping>(third, &HandledRecorder::OnPing);
  EventBus::UnsubscribeAll(static_cast<const PingFace*>(third));
  EventBus::Publish(Ping{2});
  EXPECT_EQ(Take(), (V{"a:2"}));
  EventBus::Subscribe<Ping>(third, &HandledRecorder::OnPing);
  EventBus::Unsubscribe<Ping>(third, &HandledRecorder::OnPing);
  EventBus::Publish(Ping{3});
  EXPECT_EQ(Take(), (V{"a:3"}));
  third->~FacedRecorder();
}

}  // namespace
