#include "engine/core/listener_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fixture.h"

using namespace eng;

namespace {

using Calls = std::vector<std::string>;

// What the first listener, "a", does to the list during the first raise; "b" only listens.
enum class During { RemoveLater, RemoveSelf, AddNew, RemoveLaterThenRaise, AddNewThenRaise, ClearAll, ReAddLater };

template <RemovedDuringRaise R>
struct Script {
  ListenerList<std::function<void(int)>, R> list;
  Calls calls;
  uint64_t a = 0, b = 0;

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
    }
  }
  // The calls of the first raise, of the second, and the count between them.
  struct Result {
    Calls first, second;
    size_t countBetween;
  };
  Result Run(During d) {
    a = Listen("a", d, true);
    b = Listen("b", d, false);
    list.Raise(1);
    Result r{calls, {}, list.Count()};
    calls.clear();
    list.Raise(2);
    r.second = calls;
    return r;
  }
};

struct Case {
  const char* name;
  During during;
  Calls firstSkipped, firstStillCalled, second;
  size_t countBetween;
};

TEST(ListenerListTest, ChangesDuringARaiseFollowTheListsRule) {
  const Case cases[] = {
      {"remove a later listener", During::RemoveLater, {"a1"}, {"a1", "b1"}, {"a2"}, 1},
      {"remove itself", During::RemoveSelf, {"a1", "b1"}, {"a1", "b1"}, {"b2"}, 1},
      {"add a listener", During::AddNew, {"a1", "b1"}, {"a1", "b1"}, {"a2", "b2", "c2"}, 3},
      {"remove, then raise again inside", During::RemoveLaterThenRaise, {"a1", "a10"}, {"a1", "a10", "b1"}, {"a2"}, 1},
      {"add, then raise again inside", During::AddNewThenRaise, {"a1", "a10", "b10", "c10", "b1"},
       {"a1", "a10", "b10", "c10", "b1"}, {"a2", "b2", "c2"}, 3},
      {"clear", During::ClearAll, {"a1"}, {"a1", "b1"}, {}, 0},
      {"remove and add again", During::ReAddLater, {"a1"}, {"a1", "b1"}, {"a2", "b2"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto skipped = Script<RemovedDuringRaise::Skipped>().Run(c.during);
    EXPECT_EQ(skipped.first, c.firstSkipped);
    EXPECT_EQ(skipped.second, c.second);
    EXPECT_EQ(skipped.countBetween, c.countBetween);
    const auto still = Script<RemovedDuringRaise::StillCalled>().Run(c.during);
    EXPECT_EQ(still.first, c.firstStillCalled);
    EXPECT_EQ(still.second, c.second);
    EXPECT_EQ(still.countBetween, c.countBetween);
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
