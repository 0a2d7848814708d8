// InstanceSlot: the lookup rules every manager states (search, create, outlive a load, the newest
// wins), played against the same situations: nothing anywhere, a scene whose earlier object asks
// before the manager's own creation step ran, a second manager, a scene load, a manager on its
// way out.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "InstanceSlot.h"
#include "engine/core/registry.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// A probe component stands in for a manager: it offers itself to a shared InstanceSlot when
// created and notes, when destroyed, whether the slot still held it. Each table row pairs a set of
// rules with the outcomes expected of it, and the parameterized tests play the same situations
// against each row. The fixture makes a fresh slot from the row's rules and publishes it through a
// static pointer, since probes are also created from scene files and cannot be handed one. That
// pointer must be set before a probe is created and stay valid until the last one is destroyed.
class SlotProbe : public Component {
 public:
  static void Reflect(TypeBuilder<SlotProbe>&) {}
  static inline InstanceSlot<SlotProbe>* slot = nullptr;
  static inline bool lastDestroyedWasHeld = false;
  bool adopted = false;

 protected:
  void OnCreate() override { adopted = slot->Adopt(*this); }
  void OnDestroy() override { lastDestroyedWasHeld = slot->Holds(*this); }
};

// Asks for the instance from its own creation step.
class SlotAsker : public Component {
 public:
  static void Reflect(TypeBuilder<SlotAsker>&) {}
  Ref<SlotProbe> got;

 protected:
  void OnCreate() override { got = SlotProbe::slot->Instance(); }
};

struct Row {
  // Also the suffix of the generated test names, so it must be unique and hold only characters
  // that GoogleTest accepts there.
  const char* name;
  InstanceRules rules;
  const char* madeName;       // the object Instance() makes when none is live, or null: none made
  bool earlyAskerGetsPlaced;  // a scene's earlier object, asking, gets the scene's manager
  bool outlivesLoad;
  bool newcomerReplaces;
};

// The expected values follow from the rules. MadeNotSearchedKept, for example, does not search, so
// an early asker gets a new object called Made and the scene's own manager then arrives as the
// duplicate. With no objectName, the made object is named after the class.
const Row kRows[] = {
    {"HeldOnly", {}, nullptr, false, false, false},
    {"FoundOrMadeAfterTheClass", {.search = true, .create = true}, "SlotProbe", true, false, false},
    {"MadeNotSearchedKept",
     {.create = true, .keepAcrossLoads = true, .objectName = "Made"},
     "Made",
     false,
     true,
     false},
    {"FoundOrMadeKept",
     {.search = true, .create = true, .keepAcrossLoads = true, .objectName = "Made"},
     "Made",
     true,
     true,
     false},
    {"FoundOrMadePerScene",
     {.search = true, .create = true, .objectName = "Made"},
     "Made",
     true,
     false,
     false},
    {"NewestWins", {.newestWins = true}, nullptr, false, false, true},
};

// GoogleTest finds this function by argument type and prints the row's name in failures instead of
// its raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class InstanceSlotTest : public testing_support::EngineTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<SlotProbe>("SlotProbe");
    Registry::Get().Register<SlotAsker>("SlotAsker");
    slot = std::make_unique<InstanceSlot<SlotProbe>>(GetParam().rules);
    SlotProbe::slot = slot.get();
  }
  void TearDown() override {
    // The base teardown goes first, because a probe destroyed during it still goes through the
    // static pointer in OnDestroy.
    EngineTest::TearDown();
    SlotProbe::slot = nullptr;
  }
  // The probe's creation step runs inside AddComponent when the object is active, so callers can
  // check adopted straight away.
  SlotProbe* Place(const std::string& name) { return engine->CreateObject(name).AddComponent<SlotProbe>(); }
  // Inactive probes are counted too, which is why the sleeper below adds one.
  size_t Probes() { return engine->FindAll<SlotProbe>(true).size(); }
  bool Kept(const SlotProbe& p) { return p.object().scene() == &engine->persistentScene(); }
  Scene* LoadScene(const std::string& objects) {
    WriteAsset("scene.json", "{\"objects\": [" + objects + "]}");
    return engine->LoadSceneFileNow("scene.json");
  }

  std::unique_ptr<InstanceSlot<SlotProbe>> slot;
};

TEST_P(InstanceSlotTest, WithNoneLiveOneIsMadeOnlyWhereTheRulesSaySoAndAnInactiveOneIsNotFound) {
  const Row& row = GetParam();
  Object& sleeper = engine->CreateObject("Sleeper");
  // The object is switched off before the probe is added; otherwise the probe would be adopted at
  // once and the slot would not be empty.
  sleeper.SetActive(false);
  sleeper.AddComponent<SlotProbe>();
  SlotProbe* got = slot->Instance();
  if (!row.madeName) {
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(Probes(), 1u);
  } else {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->object().name(), row.madeName);
    EXPECT_TRUE(got->adopted);
    EXPECT_EQ(Kept(*got), row.outlivesLoad);
    EXPECT_EQ(slot->Instance(), got);
    EXPECT_EQ(Probes(), 2u);
  }
  // Activated later, the sleeper's creation step runs: beside a made one it is the duplicate.
  sleeper.SetActive(true);
  Frames(1);
  // Without a made instance the slot is still free, so the sleeper is adopted on waking. With one,
  // it stays only if newcomers replace the holder.
  const bool sleeperStays = !row.madeName || row.newcomerReplaces;
  EXPECT_EQ(engine->FindObjectByName("Sleeper") != nullptr, sleeperStays);
  ASSERT_NE(slot->Instance(), nullptr);
  EXPECT_EQ(slot->Instance()->object().name(), sleeperStays ? "Sleeper" : row.madeName);
}

TEST_P(InstanceSlotTest, AnEarlierObjectOfASceneAskingBeforeTheManagersCreationStep) {
  const Row& row = GetParam();
  // Asker is listed first, so its creation step runs while Placed exists but has not yet been
  // adopted. Only a rule that searches can find Placed at that moment.
  ASSERT_TRUE(LoadScene(R"({"name": "Asker", "components": [{"type": "SlotAsker"}]},
                            {"name": "Placed", "components": [{"type": "SlotProbe"}]})"));
  SlotAsker* asker = engine->FindFirst<SlotAsker>();
  ASSERT_NE(asker, nullptr);
  SlotProbe* got = asker->got.get();
  if (row.earlyAskerGetsPlaced) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->object().name(), "Placed");
  } else if (row.madeName) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->object().name(), row.madeName);
  } else {
    EXPECT_EQ(got, nullptr);
  }
  // Destruction is only requested when a duplicate is turned away; the frame carries it out before
  // the objects are counted.
  Frames(1);
  // The scene's manager stays unless a made one was there before its creation step.
  const bool placedStays = row.earlyAskerGetsPlaced || !row.madeName;
  EXPECT_EQ(engine->FindObjectByName("Placed") != nullptr, placedStays);
  EXPECT_EQ(Probes(), 1u);
  ASSERT_NE(slot->Instance(), nullptr);
  EXPECT_EQ(slot->Instance()->object().name(), placedStays ? "Placed" : row.madeName);
}

TEST_P(InstanceSlotTest, ASecondManagerAndASceneLoad) {
  const Row& row = GetParam();
  SlotProbe* first = Place("First");
  EXPECT_TRUE(first->adopted);
  EXPECT_EQ(Kept(*first), row.outlivesLoad);
  SlotProbe* second = Place("Second");
  EXPECT_EQ(second->adopted, row.newcomerReplaces);
  EXPECT_EQ(second->object().destroyRequested(), !row.newcomerReplaces);
  // The first manager's object is left alone even where the newest wins: it loses the slot, not
  // its life.
  EXPECT_FALSE(first->object().destroyRequested());
  EXPECT_EQ(slot->Instance(), row.newcomerReplaces ? second : first);
  Frames(1);
  // Ref turns null when its target is destroyed, which tells a manager that survived the load from
  // a new one made afterwards.
  Ref<SlotProbe> kept(slot->Instance());

  ASSERT_TRUE(LoadScene(""));
  SlotProbe* after = slot->Instance();
  if (row.outlivesLoad) {
    EXPECT_EQ(after, kept.get());
  } else {
    EXPECT_FALSE(kept);
    if (row.madeName) {
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->object().name(), row.madeName);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
}

TEST_P(InstanceSlotTest, AManagerOnItsWayOutIsAbsentAndANewcomerOfTheSameFrameTakesItsPlace) {
  SlotProbe* first = Place("First");
  Ref<SlotProbe> firstRef(first);
  engine->Destroy(&first->object());
  // Between the request and the end of the frame the two queries differ: Held treats the leaving
  // manager as absent, while Holds still recognises it. That gap lets a newcomer be adopted even
  // under rules that would normally turn it away.
  EXPECT_EQ(slot->Held(), nullptr);
  EXPECT_TRUE(slot->Holds(*first));
  SlotProbe* newcomer = Place("Newcomer");
  EXPECT_TRUE(newcomer->adopted);
  EXPECT_FALSE(newcomer->object().destroyRequested());
  EXPECT_EQ(slot->Instance(), newcomer);
  Frames(1);
  EXPECT_FALSE(firstRef);
  // The first manager's late removal must not empty a slot that now belongs to the newcomer.
  EXPECT_EQ(slot->Instance(), newcomer);
}

TEST_P(InstanceSlotTest, AManagerBeingDestroyedStillKnowsItWasTheInstanceAndReleasesOnlyItself) {
  SlotProbe* first = Place("First");
  engine->Destroy(&first->object());
  // The frame carries out the destruction, so OnDestroy has recorded its answer by the next line.
  Frames(1);
  EXPECT_TRUE(SlotProbe::lastDestroyedWasHeld);
  SlotProbe* held = Place("Held");
  Object& idle = engine->CreateObject("Idle");
  idle.SetActive(false);
  SlotProbe* never = idle.AddComponent<SlotProbe>();  // no creation step: never adopted
  // Release by a probe that is not the holder must report false and leave the holder in place, or
  // a rejected duplicate could clear the real instance.
  EXPECT_FALSE(slot->Release(*never));
  EXPECT_EQ(slot->Held(), held);
  EXPECT_TRUE(slot->Release(*held));
  EXPECT_FALSE(slot->Holds(*held));
  EXPECT_EQ(slot->Held(), nullptr);
}

// Five tests over six rows give thirty runs.
INSTANTIATE_TEST_SUITE_P(Rules, InstanceSlotTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

TEST(InstanceSlotNoEngine, EveryLookupIsNullWithoutAnEngine) {
  InstanceSlot<SlotProbe> slot({.search = true, .create = true});
  // A live engine would let these rules make an instance, so the test first makes sure that none
  // is left from an earlier one.
  ASSERT_EQ(Engine::TryGet(), nullptr);
  EXPECT_EQ(slot.Instance(), nullptr);
  EXPECT_EQ(slot.Held(), nullptr);
}

}  // namespace
