#include "engine/core/listener_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fixture.h"

using namespace eng;

namespace {

using Calls = std::vector<std::string>;

// What the first listener, "a", does to the list during the first raise; "b" only listens.
enum class During {
  RemoveLater,
  RemoveSelf,
  AddNew,
  RemoveLaterThenRaise,
  AddNewThenRaise,
  ClearAll,
  ReAddLater,
  RemoveLaterThenThrow
};

template <RemovedDuringRaise R>
struct Script {
  ListenerList<std::function<void(int)>, R> list;
  Calls calls;
  uint64_t a = 0, b = 0;
  size_t countDuring = 0;

  uint64_t Listen(const std::string& name, During during, bool acts) {
    return list.Add([this, name, during, acts](int raise) {
      calls.push_back(name + std::to_string(raise));
      if (acts && raise == 1) Act(during);
    });
  }
  void Act(During d) {
    switch (d) {
      case During::RemoveLater: list.Remove(b); break;
      case During::RemoveSelf: list.Remove(a); break;
      case During::AddNew: Listen("c", d, false); break;
      case During::RemoveLaterThenRaise: list.Remove(b); list.Raise(10); break;
      case During::AddNewThenRaise: Listen("c", d, false); list.Raise(10); break;
      case During::ClearAll: list.Clear(); break;
      case During::ReAddLater: list.Remove(b); b = Listen("b", d, false); break;
      case During::RemoveLaterThenThrow: list.Remove(b); break;
    }
    countDuring = list.Count();
    if (d == During::RemoveLaterThenThrow) throw std::runtime_error("listener failed");
  }
  // The calls of the first raise, of the second, and the counts during and after the first.
  struct Result {
    Calls first, second;
    size_t countDuring, countBetween;
  };
  Result Run(During d) {
    a = Listen("a", d, true);
    b = Listen("b", d, false);
    try {
      list.Raise(1);
    } catch (const std::runtime_error&) {
    }
    Result r{calls, {}, countDuring, list.Count()};
    calls.clear();
    list.Raise(2);
    r.second = calls;
    return r;
  }
};

// What the first raise calls and the count right after a's change, under one rule.
struct FirstRaise {
  Calls calls;
  size_t countDuring;
};

struct Case {
  const char* name;
  During during;
  FirstRaise skipped, stillCalled, deferred;
  Calls second;
  size_t countBetween;
};

template <RemovedDuringRaise R>
void Expect(const Case& c, const FirstRaise& first) {
  SCOPED_TRACE(static_cast<int>(R));
  const auto r = Script<R>().Run(c.during);
  EXPECT_EQ(r.first, first.calls);
  EXPECT_EQ(r.countDuring, first.countDuring);
  EXPECT_EQ(r.second, c.second);
  EXPECT_EQ(r.countBetween, c.countBetween);
}

TEST(ListenerListTest, ChangesDuringARaiseFollowTheListsRule) {
  const Case cases[] = {
      {"remove a later listener", During::RemoveLater, {{"a1"}, 1}, {{"a1", "b1"}, 1}, {{"a1", "b1"}, 2}, {"a2"}, 1},
      {"remove itself", During::RemoveSelf, {{"a1", "b1"}, 1}, {{"a1", "b1"}, 1}, {{"a1", "b1"}, 2}, {"b2"}, 1},
      {"add a listener", During::AddNew, {{"a1", "b1"}, 3}, {{"a1", "b1"}, 3}, {{"a1", "b1"}, 2}, {"a2", "b2", "c2"},
       3},
      // A nested raise applies what waited when it ends: under Deferred it still calls b, not c.
      {"remove, then raise again inside", During::RemoveLaterThenRaise, {{"a1", "a10"}, 1}, {{"a1", "a10", "b1"}, 1},
       {{"a1", "a10", "b10", "b1"}, 1}, {"a2"}, 1},
      {"add, then raise again inside", During::AddNewThenRaise, {{"a1", "a10", "b10", "c10", "b1"}, 3},
       {{"a1", "a10", "b10", "c10", "b1"}, 3}, {{"a1", "a10", "b10", "b1"}, 3}, {"a2", "b2", "c2"}, 3},
      {"clear", During::ClearAll, {{"a1"}, 0}, {{"a1", "b1"}, 0}, {{"a1", "b1"}, 0}, {}, 0},
      {"remove and add again", During::ReAddLater, {{"a1"}, 2}, {{"a1", "b1"}, 2}, {{"a1", "b1"}, 2}, {"a2", "b2"}, 2},
      // The throw ends the raise; the list is left as a raise that ended would leave it.
      {"remove, then throw", During::RemoveLaterThenThrow, {{"a1"}, 1}, {{"a1"}, 1}, {{"a1"}, 2}, {"a2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expect<RemovedDuringRaise::Skipped>(c, c.skipped);
    Expect<RemovedDuringRaise::StillCalled>(c, c.stillCalled);
    Expect<RemovedDuringRaise::Deferred>(c, c.deferred);
  }
}

// Listeners that compare equal are held once; under Deferred, adding and removing the same one
// during a raise leaves it held, moved to the end, whichever came first.
struct Named {
  std::string name;
  Calls* calls;
  std::function<void(int)> act;
  bool operator==(const Named& o) const { return name == o.name; }
  void operator()(int raise) const {
    calls->push_back(name + std::to_string(raise));
    if (act) act(raise);
  }
};

TEST(ListenerListTest, EqualListenersAreHeldOnceAndMoveToTheEndWhenRemovedAndAddedInARaise) {
  for (const bool removeFirst : {false, true}) {
    SCOPED_TRACE(removeFirst ? "remove, then add" : "add, then remove");
    ListenerList<Named, RemovedDuringRaise::Deferred> list;
    Calls calls;
    const Named b{"b", &calls, {}};
    list.AddOnce(Named{"a", &calls, [&](int raise) {
                         if (raise != 1) return;
                         if (removeFirst) {
                           EXPECT_FALSE(list.RemoveFirst(b));  // waits
                         }
                         list.AddOnce(b);
                         list.AddOnce(b);
                         if (!removeFirst) {
                           EXPECT_FALSE(list.RemoveFirst(b));
                         }
                         EXPECT_EQ(list.Count(), 3u);
                       }});
    list.AddOnce(b);
    list.AddOnce(Named{"c", &calls, {}});
    list.AddOnce(Named{"a", &calls, {}});  // held already
    EXPECT_EQ(list.Count(), 3u);
    list.Raise(1);
    EXPECT_EQ(calls, (Calls{"a1", "b1", "c1"}));
    calls.clear();
    list.Raise(2);
    EXPECT_EQ(calls, (Calls{"a2", "c2", "b2"}));
    EXPECT_TRUE(list.RemoveFirst(b));
    EXPECT_FALSE(list.RemoveFirst(b));
    EXPECT_EQ(list.Count(), 2u);
  }
}

class ListenerListOwnerTest : public testing_support::EngineTest {
 protected:
  // "a" frees the owner of "b" during the first raise; b is never called after that.
  template <RemovedDuringRaise R>
  Calls Run() {
    ListenerList<std::function<void()>, R> list;
    Calls calls;
    Object& owner = engine->CreateObject("Owner");
    list.Add([&] {
      calls.push_back("a");
      if (calls.size() == 1) engine->DestroyImmediate(&owner);
    });
    list.Add([&] { calls.push_back("b"); }, &owner);
    list.Raise();
    list.Raise();
    EXPECT_EQ(list.Count(), 1u);
    return calls;
  }
};

TEST_F(ListenerListOwnerTest, AListenerOfAFreedOwnerIsNeverCalledAgainWhateverTheRule) {
  EXPECT_EQ(Run<RemovedDuringRaise::Skipped>(), (Calls{"a", "a"}));
  EXPECT_EQ(Run<RemovedDuringRaise::StillCalled>(), (Calls{"a", "a"}));
}

TEST(ListenerListTest, ACopyHoldsTheLiveListenersOnly) {
  ListenerList<std::function<void()>, RemovedDuringRaise::StillCalled> list;
  int calls = 0;
  const uint64_t gone = list.Add([&] { calls += 100; });
  list.Add([&] { ++calls; });
  bool copied = false;
  list.Add([&] {
    if (copied) return;
    copied = true;
    list.Remove(gone);
    auto copy = list;  // taken mid-raise: the removed listener is not in it
    copy.Raise();
  });
  list.Raise();
  EXPECT_EQ(calls, 100 + 1 + 1);
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
