// The win gate: its trigger opens the doors once for objects on the player layers, with the
// door sound; closing and resetting; a trigger without a gate.
#include "game/TriggerSystem/trigger_fixture.h"

#include "Obstacles/WinGate.h"
#include "Obstacles/WinGateTrigger.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace {

using trigger_test::SoundLog;

// A gate with two door leaves, a trigger on a child object and a player on layer 8 are built for
// each test. Enter hands a collider to the trigger's hook, the trigger passes an accepted contact
// to the gate, and the gate starts the door tweens and the sound. The tests read the result from
// the doors' x scale, the number of tweens on a door and the recorded sound calls.
class WinGateTest : public trigger_test::TriggerTest {
 protected:
  void SetUp() override {
    TriggerTest::SetUp();
    eng::Object& root = engine->CreateObject("WinGate");
    gate = root.AddComponent<WinGate>();
    gate->playerLayer = eng::LayerMask::Of(8);
    left = &engine->CreateObject("Left", &root.transform());
    right = &engine->CreateObject("Right", &root.transform());
    left->transform().SetLocalScale({1, 3, 0.5f});
    right->transform().SetLocalScale({1, 3, 0.5f});
    // The empty slot sits between the doors on purpose: the right door must still open, so the
    // gate has to skip null entries and carry on.
    gate->doors = {left, nullptr, right};
    eng::Object& zone = engine->CreateObject("Trigger", &root.transform());
    // The trigger has no gate on its own object and must find the one on its parent.
    trigger = zone.AddComponent<WinGateTrigger>();
    player = &engine->CreateObject("Player");
    player->SetLayer(8);
    playerCollider = player->AddComponent<eng::CapsuleCollider>();
  }
  void Enter(eng::Collider& c) { static_cast<eng::Component*>(trigger)->OnTriggerEnter(c); }
  float Width(eng::Object* door) const { return door->transform().localScale().x; }

  SoundLog sounds;
  WinGate* gate = nullptr;
  WinGateTrigger* trigger = nullptr;
  eng::Object *left = nullptr, *right = nullptr, *player = nullptr;
  eng::Collider* playerCollider = nullptr;
};

TEST_F(WinGateTest, PlayerOpensTheDoorsOnceWithTheDoorSound) {
  ASSERT_EQ(trigger->Gate(), gate);
  Enter(*playerCollider);
  Enter(*playerCollider);
  EXPECT_TRUE(gate->IsOpened());
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"PlayOneShot DoorOpen 1.0"}));
  // One tween on the door after two entries shows that the second entry did not start another
  // opening.
  EXPECT_EQ(tweens->CountTarget(*left), 1);
  // InBack: the leaves first widen a little, then shrink to 10 % within the second.
  float widest = 1;
  for (int i = 0; i < 8; ++i) {
    engine->Step(0.125f);
    widest = std::max(widest, Width(left));
  }
  EXPECT_GT(widest, 1.f);
  EXPECT_NEAR(Width(left), 0.1f, 1e-5f);
  EXPECT_NEAR(Width(right), 0.1f, 1e-5f);
  EXPECT_EQ(left->transform().localScale().y, 3);
  EXPECT_EQ(left->transform().localScale().z, 0.5f);
}

TEST_F(WinGateTest, OtherLayersDoNotOpen) {
  eng::Object& rock = engine->CreateObject("Rock");
  rock.SetLayer(9);
  Enter(*rock.AddComponent<eng::BoxCollider>());
  EXPECT_FALSE(gate->IsOpened());
  EXPECT_TRUE(sounds.calls.empty());
  // A full second passes, so an opening started by mistake would have changed the width.
  Run(1);
  EXPECT_EQ(Width(left), 1);
}

TEST_F(WinGateTest, CloseDoorsStopsTheOpeningAndClosesFromWhereItIs) {
  // A linear ease makes the halfway width easy to work out: from 1 to 0.1 in 1 s, it is 1 - 0.9 *
  // 0.5 = 0.55 after 0.5 s.
  gate->openEase = eng::Ease::Linear;
  gate->OnPlayerEnterTrigger();
  Run(0.5f);
  EXPECT_NEAR(Width(left), 0.55f, 1e-4f);
  gate->CloseDoors();
  // Closing replaces the opening tween. If both ran, they would write the same scale against each
  // other.
  EXPECT_EQ(tweens->CountTarget(*left), 1);
  engine->Step(0.125f);
  EXPECT_GT(Width(left), 0.55f);  // closing, not opening
  // With the step above, 0.375 s have passed since closing began, and the doors must be back at
  // full width.
  Run(0.25f);
  EXPECT_NEAR(Width(left), 1, 1e-5f);
  EXPECT_TRUE(gate->IsOpened());  // still marked: the trigger does not open it again
  Enter(*playerCollider);
  Run(1);
  EXPECT_NEAR(Width(left), 1, 1e-5f);
  EXPECT_EQ(sounds.Count("PlayOneShot DoorOpen 1.0"), 1);
}

TEST_F(WinGateTest, ResetGateRestoresTheDoorsAtOnce) {
  gate->OnPlayerEnterTrigger();
  Run(0.5f);
  // Unlike CloseDoors, the reset ends the tweens, puts the scale back without an animation and
  // clears the opened mark, so the next entry opens the gate and plays the sound a second time.
  gate->ResetGate();
  EXPECT_FALSE(gate->IsOpened());
  EXPECT_EQ(left->transform().localScale(), glm::vec3(1, 3, 0.5f));
  EXPECT_EQ(tweens->CountTarget(*left), 0);
  Enter(*playerCollider);
  EXPECT_TRUE(gate->IsOpened());
  EXPECT_EQ(sounds.Count("PlayOneShot DoorOpen 1.0"), 2);
}

TEST_F(WinGateTest, TriggerWithoutAGateDoesNothing) {
  eng::Object& loose = engine->CreateObject("LooseTrigger");
  auto* t = loose.AddComponent<WinGateTrigger>();
  EXPECT_EQ(t->Gate(), nullptr);
  static_cast<eng::Component*>(t)->OnTriggerEnter(*playerCollider);
  EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(WinGateTest, TriggerFindsTheGateOnItsOwnObjectFirst) {
  // The inner object has a gate of its own and another on its parent, so the result shows which
  // one the search prefers.
  eng::Object& inner = engine->CreateObject("InnerGate", &gate->transform());
  auto* own = inner.AddComponent<WinGate>();
  auto* t = inner.AddComponent<WinGateTrigger>();
  EXPECT_EQ(t->Gate(), own);
}

}  // namespace
