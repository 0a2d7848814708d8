/*
 * Checks that an Event puts off handlers added while it is invoking, skips ones removed before
 * their turn, and drops a handler once its owner object is destroyed.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include "engine/data/format.h"
#include "support/fixture.h"

using namespace eng;

namespace {

TEST(EventTest, ChangesDuringInvocationApplyToTheNextOne) {
  Event<int> ev;
  std::vector<std::string> calls;
  EventToken second;
  // Runs on both invokes. The first removes b before its turn and adds a handler that is called
  // from Invoke(2) on. The second adds another, which has to wait as well, so late2 appears once.
  ev.Subscribe([&](int v) {
    calls.push_back(eng::Format("a{0}", v));
    ev.Unsubscribe(second);                                   // removed before it runs
    ev.Subscribe([&](int w) { calls.push_back(eng::Format("late{0}", w)); });  // next time
  });
  second = ev.Subscribe([&](int v) { calls.push_back(eng::Format("b{0}", v)); });
  ev.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
  calls.clear();
  ev.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}

class EventOwnerTest : public testing_support::EngineTest {};

TEST_F(EventOwnerTest, HandlerOfADestroyedOwnerIsDropped) {
  Event<> ev;
  int calls = 0;
  Object& o = engine->CreateObject("Owner");
  ev.Subscribe([&] { ++calls; }, &o);
  ev.Invoke();
  engine->DestroyImmediate(&o);
  ev.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ev.Count(), 0u);
}

}  // namespace
