// Singleton<T>: found in the scene, else made on an object named after the class; duplicates
// remove their own object; a freed instance is looked up again.
#include "Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Exercises the lookup behind Instance with a small component that counts its creation hooks. The
// tests vary when the hook runs relative to the first lookup: an active object runs it on
// AddComponent, an inactive one when it is activated. The instance whose hook finds no other alive
// is kept, and a later one asks for its own object to be destroyed, which takes effect with the
// next frame.
class Probe : public Singleton<Probe> {
 public:
  static void Reflect(TypeBuilder<Probe>&) {}
  int created = 0;

 protected:
  void OnCreate() override {
    // The base hook does the adopting and the removal of duplicates, so an override has to call
    // it.
    Singleton<Probe>::OnCreate();
    ++created;
  }
};

class SingletonTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The name registered here is the one the tests expect on an object that Instance makes.
    Registry::Get().Register<Probe>("Probe");
  }
  size_t Probes() { return engine->FindAll<Probe>(true).size(); }
};

TEST_F(SingletonTest, APlacedInstanceIsReturnedAndNothingIsMade) {
  Probe* placed = engine->CreateObject("Placed").AddComponent<Probe>();
  EXPECT_EQ(Probe::Instance(), placed);
  EXPECT_EQ(Probe::Instance(), placed);
  EXPECT_EQ(Probes(), 1u);
}

TEST_F(SingletonTest, WithNoneInTheSceneOneIsMadeOnAnObjectNamedAfterTheClass) {
  Probe* made = Probe::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->object().name(), "Probe");
  EXPECT_EQ(made->created, 1);
  EXPECT_EQ(Probe::Instance(), made);
  EXPECT_EQ(Probes(), 1u);
}

TEST_F(SingletonTest, AnInactiveInstanceIsNotFoundAndLaterRemovesItself) {
  Object& sleeper = engine->CreateObject("Sleeper");
  // Must come before AddComponent; on an active object the creation hook would run at once and
  // Probe would be adopted.
  sleeper.SetActive(false);
  sleeper.AddComponent<Probe>();
  Probe* made = Probe::Instance();
  EXPECT_EQ(made->object().name(), "Probe");
  sleeper.SetActive(true);  // its creation hook runs now and finds another instance alive
  Frames(1);
  EXPECT_FALSE(engine->FindObjectByName("Sleeper"));
  EXPECT_EQ(Probe::Instance(), made);
}

TEST_F(SingletonTest, ASecondInstanceDestroysItsOwnObject) {
  Probe* first = engine->CreateObject("First").AddComponent<Probe>();
  Object& second = engine->CreateObject("Second");
  second.AddComponent<Probe>();
  // The request is made at once, but the object stays until a frame has run, so code in between
  // can still meet the duplicate.
  EXPECT_TRUE(second.destroyRequested());
  Frames(1);
  EXPECT_FALSE(engine->FindObjectByName("Second"));
  EXPECT_EQ(Probe::Instance(), first);
}

TEST_F(SingletonTest, AFreedInstanceIsLookedUpAgain) {
  Probe* first = engine->CreateObject("First").AddComponent<Probe>();
  ASSERT_EQ(Probe::Instance(), first);
  engine->DestroyImmediate(&first->object());
  Object& other = engine->CreateObject("Other");
  other.SetActive(false);
  Probe* later = other.AddComponent<Probe>();
  other.SetActive(true);  // adopts itself: the first is gone
  EXPECT_EQ(Probe::Instance(), later);
  // Frees the adopted instance as well, so the next lookup finds nothing in the scene and has to
  // make one.
  engine->DestroyImmediate(&other);
  Probe* made = Probe::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->object().name(), "Probe");
}

TEST_F(SingletonTest, AnInstanceFromAnEarlierEngineIsNotKept) {
  Probe* old = Probe::Instance();
  ASSERT_TRUE(old);
  MakeEngine();
  Probe* fresh = Probe::Instance();
  ASSERT_TRUE(fresh);
  // The new instance may land at the old address, so comparing pointers would prove nothing. A
  // count of 1 in the new engine shows that the instance was really made there.
  EXPECT_EQ(Probes(), 1u);
}

}  // namespace
