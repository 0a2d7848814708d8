// Contact reports: trigger and collision enter/stay/exit sequences, contact data, order,
// destruction inside a report, and which pairs report at all.
#include "physics_fixture.h"

namespace physics_test {
namespace {

using Lines = std::vector<std::string>;

// Every test here drives the world one fixed step at a time and reads what ContactLog components
// wrote down, so the number of log lines says how many reports each step sent. A log hears the
// reports of the object it sits on, so the two sides of a pair are checked by giving each object
// its own log.
class ContactTest : public PhysicsTest {
 protected:
  // A kinematic ball that MovePosition moves along x.
  Object& Ball(const std::string& name, glm::vec3 at) {
    // Kinematic, so gravity does not pull the ball down and each MovePosition sets exactly where
    // the next step finds it.
    Object& o = Make(name, at, Body::Kinematic);
    AddSphere(o, 0.5f);
    return o;
  }
};

TEST_F(ContactTest, TriggerReportsEnterStayExitAtTheStepsOfOverlap) {
  // Half the zone's width (1) plus the ball's radius (0.5) gives the overlap limit of 1.5. No step
  // lands on the limit itself: k = 7 is at -1.6 and k = 8 at -1.4, so rounding cannot shift the
  // step of the enter.
  Object& zone = Make("Zone", {0, 0, 0}, Body::None);
  AddBox(zone, {2, 2, 2}, true);
  auto* zoneLog = zone.AddComponent<ContactLog>();
  Object& ball = Ball("Ball", {-3, 0, 0});
  auto* ballLog = ball.AddComponent<ContactLog>();
  auto* rb = ball.GetComponent<Rigidbody>();

  // The ball overlaps the zone while |x| < 1.5: from x = -1.4 (k = 8) to x = 1.4 (k = 22).
  for (int k = 1; k <= 30; ++k) {
    const float x = -3 + 0.2f * k;
    rb->MovePosition({x, 0, 0});
    const size_t before = zoneLog->lines.size();
    Steps(1);
    // The exit belongs to the first step without overlap, k = 23 at x = 1.6. In all the zone hears
    // 1 enter, 14 stays (k = 9 to 22) and 1 exit.
    std::string expected = k < 8 || k > 23 ? "" : k == 8 ? "TriggerEnter Ball" : k == 23 ? "TriggerExit Ball" : "TriggerStay Ball";
    SCOPED_TRACE(k);
    if (expected.empty()) {
      EXPECT_EQ(zoneLog->lines.size(), before);
    } else {
      // Exactly one new line: a stay sent together with the enter or the exit would fail here,
      // even though back() could still match.
      ASSERT_EQ(zoneLog->lines.size(), before + 1);
      EXPECT_EQ(zoneLog->lines.back(), expected);
    }
  }
  // Compact folds the 14 stays into one, so the order is compared here and the raw number of
  // reports on the next line.
  EXPECT_EQ(ballLog->Compact(), (Lines{"TriggerEnter Zone", "TriggerStay Zone", "TriggerExit Zone"}));
  EXPECT_EQ(ballLog->lines.size(), zoneLog->lines.size());
}

TEST_F(ContactTest, CollisionReportsCarryContactsSeenFromEachSide) {
  Object& floor = Floor();
  auto* floorLog = floor.AddComponent<ContactLog>();
  Object& box = Make("Box", {0, 2, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  auto* boxLog = box.AddComponent<ContactLog>();
  // The box's underside starts 1.5 above the floor. The 1.2 s of these steps cover the fall and
  // leave time to rest, so stays follow the enter.
  Steps(60);
  ASSERT_EQ(boxLog->Compact(), (Lines{"CollisionEnter Floor", "CollisionStay Floor"}));
  EXPECT_EQ(floorLog->Compact(), (Lines{"CollisionEnter Box", "CollisionStay Box"}));

  // The first recorded collision is the enter, as Compact has just shown. The reference points
  // into the log's vector and must not be read once that vector is cleared below.
  const Collision& onBox = boxLog->collisions.front();
  EXPECT_EQ(onBox.collider, floor.GetComponent<BoxCollider>());
  // The floor has no Rigidbody, so only the collider tells what was hit.
  EXPECT_EQ(onBox.rigidbody, nullptr);
  EXPECT_EQ(onBox.thisCollider, box.GetComponent<BoxCollider>());
  EXPECT_EQ(&onBox.object(), &floor);
  // A fall of 1.5 under gravity of about 9.81 ends near sqrt(2 * 9.81 * 1.5) = 5.4, just above the
  // limit. Lowering the box's start would break this check.
  EXPECT_GT(onBox.relativeVelocity.y, 5.f);  // the floor comes up at the falling box
  ASSERT_GE(onBox.contactCount(), 1);
  for (const ContactPoint& p : onBox.contacts) {
    EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);  // out of the floor, toward the box
    EXPECT_LE(p.separation, 0.01f);
    EXPECT_NEAR(p.point.y, 0.f, 0.1f);
    EXPECT_LE(std::fabs(p.point.x), 0.51f);
  }
  // The same touch seen from the floor: the other side is now the box, which has a body, and
  // normal and velocity change sign. The velocities are compared exactly, so both reports must
  // come from one value and not from two separate computations.
  const Collision& onFloor = floorLog->collisions.front();
  EXPECT_EQ(onFloor.rigidbody, box.GetComponent<Rigidbody>());
  EXPECT_EQ(&onFloor.object(), &box);
  ASSERT_EQ(onFloor.contactCount(), onBox.contactCount());
  EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.f, 1e-3f);
  EXPECT_EQ(onFloor.relativeVelocity, -onBox.relativeVelocity);

  // Lifted away by code: one exit on each side, with no contacts.
  box.transform().SetPosition({0, 5, 0});
  // Cleared after the move but before the step, so whatever the log holds next was sent by that
  // single step. The floor's log is not cleared, hence back() for it.
  boxLog->lines.clear();
  boxLog->collisions.clear();
  Steps(1);
  ASSERT_EQ(boxLog->lines, (Lines{"CollisionExit Floor"}));
  EXPECT_EQ(boxLog->collisions[0].contactCount(), 0);
  EXPECT_EQ(floorLog->lines.back(), "CollisionExit Box");
}

TEST_F(ContactTest, ReportsComeInTheOrderCollidersEnteredTheWorld) {
  // The second pass swaps the names but not the creation order or the places, so sorting by name
  // would fail one of the two passes.
  for (bool aFirst : {true, false}) {
    SCOPED_TRACE(aFirst);
    Object& zone = Make("Zone", {0, 0, 0}, Body::None);
    AddBox(zone, {4, 4, 4}, true);
    auto* log = zone.AddComponent<ContactLog>();
    Object& first = Ball(aFirst ? "A" : "B", {10, 0, 0});
    Object& second = Ball(aFirst ? "B" : "A", {-10, 0, 0});
    // Both balls are still 10 away from the zone, so nothing is reported yet. After the moves both
    // begin to overlap in the same step, and time cannot decide which comes first.
    Steps(1);
    first.GetComponent<Rigidbody>()->MovePosition({0.5f, 0, 0});
    second.GetComponent<Rigidbody>()->MovePosition({-0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(log->lines, (Lines{"TriggerEnter " + first.name(), "TriggerEnter " + second.name()}));
    engine->DestroyImmediate(&zone);
    engine->DestroyImmediate(&first);
    engine->DestroyImmediate(&second);
  }
}

// One way to destroy an object from within a report, with the lines each log should have
// afterwards. The first log does the destroying, so the second log and the ball's log show whether
// a report still goes on to later listeners.
struct DestroyCase {
  const char* name;
  bool immediate;  // DestroyImmediate, else the engine's end-of-frame Destroy
  bool self;       // the zone destroys itself instead of the ball
  Lines first, second, ball;  // the zone's two logs and the ball A's log, over three steps
};

// ContactLog writes its line before it calls onReport, so the first log always has "TriggerEnter
// A". Destroying A at once keeps that report from the zone's second log and from A itself, while
// B's reports go on. With the delayed Destroy, all three still hear the enter, and A is gone by
// the next step. In neither case does the zone hear an exit for A.
TEST_F(ContactTest, DestroyingInsideAReportIsSafe) {
  const DestroyCase cases[] = {
      {"other now", true, false,
       {"TriggerEnter A", "TriggerEnter B", "TriggerStay B", "TriggerStay B"},
       {"TriggerEnter B", "TriggerStay B", "TriggerStay B"},
       {}},
      {"other at end of frame", false, false,
       {"TriggerEnter A", "TriggerEnter B", "TriggerStay B", "TriggerStay B"},
       {"TriggerEnter A", "TriggerEnter B", "TriggerStay B", "TriggerStay B"},
       {"TriggerEnter Zone"}},
      {"self now", true, true, {"TriggerEnter A"}, {}, {}},
  };
  for (const DestroyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Object& zone = Make("Zone", {0, 0, 0}, Body::None);
    AddBox(zone, {4, 4, 4}, true);
    auto* first = zone.AddComponent<ContactLog>();
    auto* second = zone.AddComponent<ContactLog>();
    Object& a = Ball("A", {0.5f, 0, 0});
    Object& b = Ball("B", {-0.5f, 0, 0});
    auto* ballLog = a.AddComponent<ContactLog>();
    // The logs may be destroyed with their objects during the steps, so the lines are read from
    // these copies, which live in the test.
    Lines firstLines, secondLines, ballLines;
    first->mirror = &firstLines;
    second->mirror = &secondLines;
    ballLog->mirror = &ballLines;
    // Held as Ref because the callback or the cleanup may find the object already destroyed; get()
    // then gives null, where a plain pointer would dangle.
    Ref<Object> aRef(&a), zoneRef(&zone);
    first->onReport = [&](const std::string&, Collider& other) {
      if (other.object().name() != "A") return;
      Object* victim = c.self ? zoneRef.get() : &other.object();
      if (c.immediate) engine->DestroyImmediate(victim);
      else engine->Destroy(victim);
    };
    Steps(3);
    EXPECT_EQ(firstLines, c.first);
    EXPECT_EQ(secondLines, c.second);
    EXPECT_EQ(ballLines, c.ball);
    EXPECT_FALSE(aRef && c.immediate && !c.self);
    // B can stay a plain pointer: the victim is either A or the zone. What is left must go before
    // the next case, which uses the same names and places.
    for (Object* o : {zoneRef.get(), aRef.get(), &b})
      if (o) engine->DestroyImmediate(o);
  }
}

TEST_F(ContactTest, DestroyingTheBodyInsideACollisionReportIsSafe) {
  Object& floor = Floor();
  auto* floorLog = floor.AddComponent<ContactLog>();
  Object& box = Make("Box", {0, 1, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  // A second box that keeps its body. Its enter and stays show that the floor's other contacts go
  // on after Box loses its body.
  Object& other = Make("Other", {3, 1, 0}, Body::Dynamic);
  AddBox(other, {1, 1, 1});
  Ref<Object> boxRef(&box);
  // The check for the enter matters: Box's later exit also comes through here, when its collider
  // has no body left to destroy.
  floorLog->onReport = [&](const std::string& hook, Collider& c) {
    if (hook == "CollisionEnter" && c.object().name() == "Box")
      engine->DestroyImmediate(c.attachedRigidbody());  // the body only; the collider stays
  };
  Steps(60);
  ASSERT_TRUE(boxRef);
  EXPECT_EQ(box.GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(box.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  // The box is a static collider now: static pairs never report, so the floor saw it leave.
  EXPECT_EQ(floorLog->Compact(), (Lines{"CollisionEnter Box", "CollisionEnter Other", "CollisionExit Box",
                                        "CollisionStay Other"}));
}

TEST_F(ContactTest, DisablingAColliderEndsItsContactsAndEnablingStartsThemAgain) {
  Object& zone = Make("Zone", {0, 0, 0}, Body::None);
  AddBox(zone, {4, 4, 4}, true);
  auto* zoneLog = zone.AddComponent<ContactLog>();
  Object& ball = Ball("Ball", {0, 0, 0});
  auto* ballLog = ball.AddComponent<ContactLog>();
  // Five steps give four lines: enter, stay, exit on the first step after disabling, nothing on
  // the second, and a new enter once the collider is back.
  Steps(2);
  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  Steps(2);
  ball.GetComponent<SphereCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(zoneLog->lines, (Lines{"TriggerEnter Ball", "TriggerStay Ball", "TriggerExit Ball", "TriggerEnter Ball"}));
  EXPECT_EQ(ballLog->lines, (Lines{"TriggerEnter Zone", "TriggerStay Zone", "TriggerExit Zone", "TriggerEnter Zone"}));
}

struct PairCase {
  const char* name;
  Body bodyA;
  bool triggerA;
  Body bodyB;
  bool triggerB;
  const char* report;  // what A hears on the first step, or "" for nothing
};

// The table shows two rules. A collision is reported only if at least one side is dynamic; a
// trigger pair is reported if at least one side has a body, and a kinematic one is enough.
TEST_F(ContactTest, WhatMeetsWhat) {
  const PairCase cases[] = {
      {"dynamic on static", Body::Dynamic, false, Body::None, false, "CollisionEnter B"},
      {"dynamic on kinematic", Body::Dynamic, false, Body::Kinematic, false, "CollisionEnter B"},
      {"dynamic on dynamic", Body::Dynamic, false, Body::Dynamic, false, "CollisionEnter B"},
      {"kinematic on static", Body::Kinematic, false, Body::None, false, ""},
      {"kinematic on kinematic", Body::Kinematic, false, Body::Kinematic, false, ""},
      {"static on static trigger", Body::None, false, Body::None, true, ""},
      {"kinematic in static trigger", Body::Kinematic, false, Body::None, true, "TriggerEnter B"},
      {"dynamic in static trigger", Body::Dynamic, false, Body::None, true, "TriggerEnter B"},
      {"kinematic trigger over static", Body::Kinematic, true, Body::None, false, "TriggerEnter B"},
      {"kinematic trigger in static trigger", Body::Kinematic, true, Body::None, true, "TriggerEnter B"},
      {"body trigger beside kinematic", Body::Dynamic, true, Body::Kinematic, false, "TriggerEnter B"},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Object& a = Make("A", {0, 0, 0}, c.bodyA);
    // Unit boxes 0.8 apart overlap by 0.2 from the start, so the first step must report without
    // any movement.
    Object& b = Make("B", {0.8f, 0, 0}, c.bodyB);
    for (Object* o : {&a, &b})
      if (auto* rb = o->GetComponent<Rigidbody>()) rb->SetUseGravity(false);
    AddBox(a, {1, 1, 1}, c.triggerA);
    AddBox(b, {1, 1, 1}, c.triggerB);
    auto* log = a.AddComponent<ContactLog>();
    Steps(1);
    // An empty report has to become an empty list, since Lines{""} would expect one blank line.
    EXPECT_EQ(log->lines, std::string(c.report).empty() ? Lines{} : Lines{c.report});
    engine->DestroyImmediate(&a);
    engine->DestroyImmediate(&b);
  }
}

TEST_F(ContactTest, ABodyHearsTheReportsOfItsChildColliders) {
  Object& zone = Make("Zone", {0, 0, 0}, Body::None);
  AddBox(zone, {4, 4, 4}, true);
  Object& player = Make("Player", {10, 0, 0}, Body::Kinematic);
  auto* playerLog = player.AddComponent<ContactLog>();
  // The position is local to the player, so the feet start at x = 10, outside the zone, and reach
  // it only when the player's body moves. The player has no collider of its own; its line can only
  // come from the feet.
  Object& feet = Make("Feet", {0, 0, 0}, Body::None, &player.transform());
  AddSphere(feet, 0.5f);
  auto* feetLog = feet.AddComponent<ContactLog>();
  Steps(1);
  player.GetComponent<Rigidbody>()->MovePosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(playerLog->lines, (Lines{"TriggerEnter Zone"}));
  EXPECT_EQ(feetLog->lines, (Lines{"TriggerEnter Zone"}));
}

TEST_F(ContactTest, DisabledComponentsAndInactiveObjectsHearNothing) {
  Object& zone = Make("Zone", {0, 0, 0}, Body::None);
  AddBox(zone, {4, 4, 4}, true);
  auto* off = zone.AddComponent<ContactLog>();
  off->SetEnabled(false);
  // The enabled log on the same object proves that the report was sent, so the other log's silence
  // is due to its being disabled.
  auto* on = zone.AddComponent<ContactLog>();
  Ball("Ball", {0, 0, 0});
  Steps(1);
  EXPECT_TRUE(off->lines.empty());
  EXPECT_EQ(on->lines, (Lines{"TriggerEnter Ball"}));
}

// Classes with some contact hooks: the engine reads from the class which hooks it overrides.
class Quiet : public Component {
  // An override, but not of a contact hook, so it must leave the mask at 0.
  void OnFrame() override {}
};
class EntersOnly : public Component {
 protected:
  // Protected on purpose of the check below: a hook counts whatever its access in the class.
  void OnCollisionEnter(const Collision&) override {}
};
class EntersAndStays : public EntersOnly {
 protected:
  void OnCollisionStay(const Collision&) override {}
};
class FlatTrigger : public Component {
 public:
  void OnTriggerExit2D(Collider2D&) override {}
};

TEST(ContactHooks, AreReadFromTheClass) {
  EXPECT_EQ(ContactHooksOf<Quiet>(), 0);
  EXPECT_EQ(ContactHooksOf<Collider>(), 0);
  EXPECT_EQ(ContactHooksOf<EntersOnly>(), kCollisionEnterHook);
  // The enter hook is overridden only in the base class, so inherited overrides must count too.
  EXPECT_EQ(ContactHooksOf<EntersAndStays>(), kCollisionEnterHook | kCollisionStayHook);
  EXPECT_EQ(ContactHooksOf<FlatTrigger>(), kTriggerExit2DHook);
  EXPECT_EQ(ContactHooksOf<ContactLog>(), kTriggerHooks | kCollisionHooks);
}

// A dynamic box resting on the floor, with `extra` on the box's object.
TEST_F(ContactTest, OnlyPairsSomeoneCanHearAreFollowed) {
  Object& floor = Floor();
  // Half a unit up, the box touches the floor from the first step; a count of 0 below therefore
  // means the touch is ignored, not that it is absent.
  Object& box = Make("Box", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  box.AddComponent<Quiet>();
  Steps(2);
  EXPECT_EQ(world->reportedPairCount(), 0) << "no component with a collision hook";

  // A trigger listener does not make a collision heard either.
  auto* triggerOnly = floor.AddComponent<FlatTrigger>();
  Steps(1);
  EXPECT_EQ(world->reportedPairCount(), 0);

  // A listener added during the touch hears it begin at the next step, then stay.
  auto* log = floor.AddComponent<ContactLog>();
  Steps(2);
  EXPECT_EQ(world->reportedPairCount(), 1);
  EXPECT_EQ(log->lines, (Lines{"CollisionEnter Box", "CollisionStay Box"}));

  // Disabled, it still holds the pair: enabled again it hears the touch go on.
  log->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(world->reportedPairCount(), 1);
  log->SetEnabled(true);
  Steps(1);
  // One more stay and no second enter: the step spent disabled left no line, and the pair was
  // never started anew.
  EXPECT_EQ(log->lines, (Lines{"CollisionEnter Box", "CollisionStay Box", "CollisionStay Box"}));

  // Once the only listener is gone, the pair is dropped without a report.
  engine->DestroyImmediate(log);
  engine->DestroyImmediate(triggerOnly);
  Steps(1);
  EXPECT_EQ(world->reportedPairCount(), 0);
}

// Only the hooks a class overrides are called; an object whose body is on its parent hears
// through the body's object too.
TEST_F(ContactTest, ABodyObjectsListenerMakesItsChildCollidersHeard) {
  Floor();
  Object& crate = Make("Crate", {0, 0.5f, 0}, Body::Dynamic);
  crate.AddComponent<Quiet>();
  Object& part = Make("Part", {0, 0, 0}, Body::None, &crate.transform());
  AddBox(part, {1, 1, 1});
  Steps(2);
  EXPECT_EQ(world->reportedPairCount(), 0);
  // The box has already rested on the floor for two steps, yet the new listener hears an enter,
  // because the pair is followed only from now on.
  auto* log = crate.AddComponent<ContactLog>();
  Steps(1);
  EXPECT_EQ(world->reportedPairCount(), 1);
  EXPECT_EQ(log->lines, (Lines{"CollisionEnter Floor"}));
}

}  // namespace
}  // namespace physics_test
