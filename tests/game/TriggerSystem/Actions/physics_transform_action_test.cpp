// The physics transform action: kinematic moves and turns, one per physics step, along its
// curves, with passes, ping-pong, resets, the push of loose bodies and the movement sound.
#include "physics_fixture.h"

#include "TriggerSystem/Actions/PhysicsTransformAction.h"
#include "engine/core/engine.h"

namespace trigger_physics_test {
namespace {

using Kind = PhysicsActionTypeNew;
using Ease = PhysicsTransformAction::EaseType;

class PhysicsTransformActionTest : public PhysicsActionTest {
 protected:
  // A 1 x 1 x 1 platform with the action (and no body of its own: the action adds it).
  PhysicsTransformAction& MakePlatform(glm::vec3 at = glm::vec3(0), eng::Transform* parent = nullptr) {
    eng::Object& o = Make("Platform", at, parent);
    AddBox(o);
    auto& a = *o.AddComponent<PhysicsTransformAction>();
    a.duration = 0.2f;  // ten physics steps
    a.easeType = Ease::Linear;
    a.movementSound = "Hum";
    return a;
  }
  static float X(const PhysicsTransformAction& a) { return a.transform().position().x; }
  SoundLog sounds;
};

TEST_F(PhysicsTransformActionTest, EasesAtQuarterHalfAndEnds) {
  struct Case {
    Ease ease;
    float quarter, half;
  };
  const Case cases[] = {{Ease::Linear, 0.25f, 0.5f},
                        {Ease::SmoothStep, 0.15625f, 0.5f},
                        {Ease::EaseIn, 0.0625f, 0.25f},
                        {Ease::EaseOut, 0.4375f, 0.75f},
                        {Ease::EaseInOut, 0.125f, 0.5f},
                        {static_cast<Ease>(99), 0.25f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_FLOAT_EQ(PhysicsTransformAction::ApplyEase(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(PhysicsTransformAction::ApplyEase(c.ease, 0.25f), c.quarter);
    EXPECT_FLOAT_EQ(PhysicsTransformAction::ApplyEase(c.ease, 0.5f), c.half);
    EXPECT_FLOAT_EQ(PhysicsTransformAction::ApplyEase(c.ease, 1), 1);

    // The body follows the curve step by step: half the pass is five of its ten steps.
    PhysicsTransformAction& a = MakePlatform();
    a.actionType = Kind::MoveTo;
    a.targetValue = {10, 0, 0};
    a.easeType = c.ease;
    Steps(1);
    Fire(a);
    Steps(5);
    EXPECT_NEAR(X(a), 10 * c.half, 1e-3f);
    EXPECT_TRUE(a.isAnimating());
    Steps(5);
    EXPECT_FLOAT_EQ(X(a), 10);
    EXPECT_FALSE(a.isAnimating());
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(PhysicsTransformActionTest, SetUpMakesTheBodyKinematicAndSavesThePose) {
  PhysicsTransformAction& a = MakePlatform({1, 2, 3});
  a.transform().SetEulerAngles({0, 30, 0});
  EXPECT_EQ(a.body(), nullptr);
  Steps(1);
  ASSERT_NE(a.body(), nullptr);
  EXPECT_EQ(a.object().GetComponent<eng::Rigidbody>(), a.body());
  EXPECT_TRUE(a.body()->isKinematic());
  ExpectNear(a.originalPosition(), {1, 2, 3});
  ExpectSameRotation(a.originalRotation(), eng::EulerToQuat({0, 30, 0}));

  // An existing dynamic body is taken and made kinematic; a firing before the first frame does
  // the set-up itself and moves as usual.
  eng::Object& o = Make("Door", {0, 0, 5});
  AddBox(o);
  eng::Rigidbody& rb = AddBody(o);
  auto& door = *o.AddComponent<PhysicsTransformAction>();
  door.actionType = Kind::MoveBy;
  door.targetValue = {0, 0, 2};
  door.duration = 0.2f;
  Fire(door);
  EXPECT_EQ(door.body(), &rb);
  EXPECT_TRUE(rb.isKinematic());
  Steps(10);
  ExpectNear(o.transform().position(), {0, 0, 7});
}

TEST_F(PhysicsTransformActionTest, PassesLoopsAndPingPong) {
  struct Case {
    int loops;
    bool pingPong;
    std::vector<float> passEnds;  // x at the end of each pass
    float afterFirstStepOfPass2;  // x one step into the second pass (when there is one)
  };
  const Case cases[] = {
      {0, false, {10}, 0},
      {1, false, {10}, 0},
      {3, false, {10, 10, 10}, 1},  // each pass starts again at S
      {3, true, {10, 0, 10}, 9},    // S to E, E to S, S to E
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "loops " << c.loops << (c.pingPong ? " ping-pong" : ""));
    PhysicsTransformAction& a = MakePlatform();
    a.actionType = Kind::MoveBy;
    a.targetValue = {10, 0, 0};
    a.loops = c.loops;
    a.pingPong = c.pingPong;
    Steps(1);
    Fire(a);
    Steps(10);
    EXPECT_NEAR(X(a), c.passEnds[0], 1e-3f);
    for (size_t pass = 1; pass < c.passEnds.size(); ++pass) {
      EXPECT_TRUE(a.isAnimating());
      Steps(1);
      if (pass == 1) {
        EXPECT_NEAR(X(a), c.afterFirstStepOfPass2, 1e-3f);
      }
      Steps(9);
      EXPECT_NEAR(X(a), c.passEnds[pass], 1e-3f) << "pass " << pass;
    }
    EXPECT_FALSE(a.isAnimating());
    Steps(5);
    EXPECT_NEAR(X(a), c.passEnds.back(), 1e-3f);
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(PhysicsTransformActionTest, EndlessLoopsRunUntilTheNextFiringOrReset) {
  PhysicsTransformAction& a = MakePlatform();
  a.actionType = Kind::MoveBy;
  a.targetValue = {10, 0, 0};
  a.loops = -1;
  a.pingPong = true;
  Steps(1);
  Fire(a);
  Steps(205);  // twenty passes and a half
  EXPECT_TRUE(a.isAnimating());
  EXPECT_NEAR(X(a), 5, 1e-3f);
  a.OnTriggerReset();
  EXPECT_TRUE(a.isAnimating());  // driving back, endlessly too
  Steps(10);
  EXPECT_NEAR(X(a), 0, 1e-3f);

  // A duration of 0 makes every pass one physics step long instead of holding the frame.
  a.duration = 0;
  Fire(a);
  const float start = X(a);
  Steps(1);
  EXPECT_NEAR(X(a), start + 10, 1e-3f);
  Steps(1);
  EXPECT_NEAR(X(a), start, 1e-3f);
  EXPECT_TRUE(a.isAnimating());
}

TEST_F(PhysicsTransformActionTest, AFiringCutsTheRunningMotionWhereItIs) {
  PhysicsTransformAction& a = MakePlatform();
  a.actionType = Kind::MoveTo;
  a.targetValue = {10, 0, 0};
  Steps(1);
  Fire(a);
  Steps(5);
  a.targetValue = {0, 0, 10};
  Fire(a);
  Steps(1);
  ExpectNear(a.transform().position(), {4.5f, 0, 1});  // from (5, 0, 0), one tenth of the way
  Steps(9);
  ExpectNear(a.transform().position(), {0, 0, 10});
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"Stop Hum", "Play Hum", "Stop Hum", "Play Hum",
                                                    "Stop Hum"}));

  // MoveToTarget reads the target's position at the firing; without a target the firing only
  // stops the motion.
  eng::Object& goal = Make("Goal", {3, 0, 0});
  a.actionType = Kind::MoveToTarget;
  a.targetObject = &goal;
  Fire(a);
  goal.transform().SetPosition({100, 0, 0});
  Steps(10);
  ExpectNear(a.transform().position(), {3, 0, 0});
  a.targetObject.reset();
  a.actionType = Kind::MoveTo;
  Fire(a);
  Steps(3);
  a.actionType = Kind::MoveToTarget;
  Fire(a);
  EXPECT_FALSE(a.isAnimating());
  const glm::vec3 stopped = a.transform().position();
  Steps(5);
  ExpectNear(a.transform().position(), stopped);
}

TEST_F(PhysicsTransformActionTest, MoveByFollowsTheParentsAxesInLocalSpace) {
  eng::Object& parent = Make("Side", {0, 0, 0});
  parent.transform().SetEulerAngles({0, 0, 90});  // lying on its side: its up is world -x
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "local" : "world");
    PhysicsTransformAction& a = MakePlatform({0, 0, 0}, &parent.transform());
    a.actionType = Kind::MoveBy;
    a.targetValue = {0, 2, 0};
    a.useLocalSpace = local;
    Steps(1);
    Fire(a);
    Steps(10);
    ExpectNear(a.transform().position(), local ? glm::vec3(-2, 0, 0) : glm::vec3(0, 2, 0));
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(PhysicsTransformActionTest, TurnsAndResetsToTheSavedPose) {
  PhysicsTransformAction& a = MakePlatform({0, 0, 0});
  a.actionType = Kind::RotateTo;
  a.targetValue = {0, 90, 0};
  a.easeType = Ease::SmoothStep;
  Steps(1);
  Fire(a);
  Steps(5);
  ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat({0, 45, 0}));
  Steps(5);
  ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat({0, 90, 0}));
  a.actionType = Kind::RotateBy;
  a.targetValue = {30, 0, 0};  // about its own x axis, which now points along world -z
  Fire(a);
  Steps(10);
  ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat({0, 90, 0}) * eng::EulerToQuat({30, 0, 0}));
  sounds.calls.clear();
  a.OnTriggerReset();
  Steps(10);
  ExpectSameRotation(a.transform().rotation(), glm::quat(1, 0, 0, 0));
  ExpectNear(a.transform().position(), glm::vec3(0));
  EXPECT_FALSE(a.isAnimating());
  // Both routines of a reset share one movement sound.
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"Stop Hum", "Play Hum", "Stop Hum"}));

  // canReset clear: the reset leaves the body where it is and the motion goes on.
  a.canReset = false;
  a.actionType = Kind::MoveTo;
  a.targetValue = {10, 0, 0};
  a.easeType = Ease::Linear;
  Fire(a);
  Steps(5);
  a.OnTriggerReset();
  EXPECT_TRUE(a.isAnimating());
  Steps(5);
  EXPECT_NEAR(X(a), 10, 1e-3f);
}

TEST_F(PhysicsTransformActionTest, APingPongResetGoesToTheSavedPoseAndComesBack) {
  PhysicsTransformAction& a = MakePlatform({0, 0, 0});
  a.actionType = Kind::MoveTo;
  a.targetValue = {10, 0, 0};
  a.loops = 2;
  a.pingPong = true;
  Steps(1);
  Fire(a);
  Steps(5);
  EXPECT_NEAR(X(a), 5, 1e-3f);
  a.OnTriggerReset();
  EXPECT_FALSE(a.IsTriggered());
  Steps(10);
  EXPECT_NEAR(X(a), 0, 1e-3f);
  Steps(10);
  EXPECT_NEAR(X(a), 5, 1e-3f);
  EXPECT_FALSE(a.isAnimating());
}

TEST_F(PhysicsTransformActionTest, ResetInLocalSpaceReturnsToTheSavedPlaceOnTheParent) {
  eng::Object& parent = Make("Carrier", {0, 0, 0});
  PhysicsTransformAction& a = MakePlatform({1, 0, 0}, &parent.transform());
  a.actionType = Kind::MoveTo;
  a.useLocalSpace = true;
  a.targetValue = {1, 0, 4};  // a point on the parent
  Steps(1);
  Fire(a);
  Steps(10);
  ExpectNear(a.transform().position(), {1, 0, 4});
  parent.transform().SetPosition({0, 5, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  a.OnTriggerReset();
  Steps(10);
  ExpectNear(a.transform().position(), parent.transform().TransformPoint({1, 0, 0}));
  ExpectSameRotation(a.transform().rotation(), parent.transform().rotation());
}

TEST_F(PhysicsTransformActionTest, PushesALooseBodyThatRunsIntoItWhileMoving) {
  for (bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "idle");
    PhysicsTransformAction& a = MakePlatform({0, 0, 0});
    a.actionType = Kind::MoveBy;
    a.targetValue = {0, 0, -0.5f};  // slowly along its side: only the push throws the ball back
    a.duration = 1;
    eng::Object& ball = Make("Ball", {1.5f, 0, 0});
    AddSphere(ball, 0.5f);
    eng::Rigidbody& rb = AddBody(ball);
    Steps(1);
    if (moving) Fire(a);
    rb.SetVelocity({-3, 0, 0});  // rolls into the platform's side
    for (int i = 0; i < 30 && rb.velocity().y == 0; ++i) Steps(1);
    if (moving) {
      // One impulse of 10 along the horizontal direction away from the platform and 2 up.
      EXPECT_NEAR(rb.velocity().y, 2, 0.2f);
      EXPECT_GT(rb.velocity().x, 5);
      Steps(10);
      EXPECT_NEAR(rb.velocity().y, 2, 0.2f);  // no second impulse
    } else {
      EXPECT_NEAR(rb.velocity().y, 0, 1e-3f);
      EXPECT_LT(rb.velocity().x, 1);
    }
    engine->DestroyImmediate(&a.object());
    engine->DestroyImmediate(&ball);
  }
}

TEST_F(PhysicsTransformActionTest, DeactivatingOrDestroyingTheActionStopsItsMotionAndSound) {
  PhysicsTransformAction& b = MakePlatform();
  b.targetValue = {10, 0, 0};
  Steps(1);
  Fire(b);
  Steps(3);
  sounds.calls.clear();
  b.object().SetActive(false);
  EXPECT_FALSE(b.isAnimating());
  EXPECT_EQ(sounds.calls, std::vector<std::string>{"Stop Hum"});
  b.object().SetActive(true);
  Fire(b);  // fires again from where it stood
  Steps(10);
  EXPECT_NEAR(X(b), 10, 1e-3f);
  engine->DestroyImmediate(&b.object());

  PhysicsTransformAction& a = MakePlatform();
  a.targetValue = {10, 0, 0};
  a.loops = -1;
  Steps(1);
  Fire(a);
  Steps(3);
  sounds.calls.clear();
  engine->Destroy(&a.object());
  Steps(2);
  EXPECT_EQ(sounds.calls, std::vector<std::string>{"Stop Hum"});
}

}  // namespace
}  // namespace trigger_physics_test
