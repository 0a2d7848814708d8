// The 2D world at the fixed step: trigger and collision reports, circle overlaps with masks,
// force modes, and destruction inside a report.
#include <gtest/gtest.h>

#include "engine/physics2d/physics_world2d.h"
#include "support/fixture.h"

namespace {

using namespace eng;
using Lines = std::vector<std::string>;

// Writes each report down as hook and other object's name, in the order they arrive, such as
// "TriggerEnter Ball". Full Collision2D records are kept for enters only, so collisions.size()
// counts the touches begun.
class ContactLog2D : public Component {
 public:
  Lines lines;
  std::vector<Collision2D> collisions;
  std::function<void(Collider2D& other)> onEnter;
  void OnTriggerEnter2D(Collider2D& c) override {
    Add("TriggerEnter", c);
    // The line is stored before the callback runs, because Add reads the other object's name and
    // the callback may destroy that object.
    if (onEnter) onEnter(c);
  }
  void OnTriggerStay2D(Collider2D& c) override { Add("TriggerStay", c); }
  void OnTriggerExit2D(Collider2D& c) override { Add("TriggerExit", c); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    collisions.push_back(c);
    Add("CollisionEnter", *c.collider);
  }
  void OnCollisionStay2D(const Collision2D& c) override { Add("CollisionStay", *c.collider); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("CollisionExit", *c.collider); }
  // Folds a run of equal Stay lines into one, since their number depends on the step count. Enter,
  // Stay, Stay, Stay, Exit becomes Enter, Stay, Exit. Two equal Enter or Exit lines in a row are
  // both kept, so a doubled report still fails a comparison.
  Lines Compact() const {
    Lines out;
    for (auto& l : lines)
      if (out.empty() || out.back() != l || l.find("Stay") == std::string::npos) out.push_back(l);
    return out;
  }

 private:
  void Add(const char* hook, Collider2D& c) { lines.push_back(std::string(hook) + " " + c.object().name()); }
};

class Physics2DTest : public testing_support::EngineTest {
 protected:
  // The base SetUp has to come first, as the engine is used right after it. The engine owns the
  // world and the fixture only borrows the pointer. The fixed step equals the frame time passed in
  // Steps, so that one frame stands for one physics step.
  void SetUp() override {
    EngineTest::SetUp();
    world = &engine->AddModule(std::make_unique<PhysicsWorld2D>());
    engine->time().fixedDeltaTime = 0.02f;
  }
  void Steps(int n) { Frames(n, 0.02f); }
  // Without a body the object gets no Rigidbody2D and the kinematic flag is ignored; its colliders
  // then act as fixed scenery, like the floor and zones below.
  Object& Make(const std::string& name, glm::vec2 at, bool body, bool kinematic = false) {
    Object& o = engine->CreateObject(name);
    o.transform().SetPosition({at.x, at.y, 0});
    if (body) o.AddComponent<Rigidbody2D>()->SetKinematic(kinematic);
    return o;
  }
  BoxCollider2D& Box(Object& o, glm::vec2 size, bool trigger = false) {
    auto* c = o.AddComponent<BoxCollider2D>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    return *c;
  }
  CircleCollider2D& Circle(Object& o, float r, bool trigger = false) {
    auto* c = o.AddComponent<CircleCollider2D>();
    c->SetRadius(r);
    c->SetTrigger(trigger);
    return *c;
  }
  PhysicsWorld2D* world = nullptr;
};

TEST_F(Physics2DTest, TriggerReportsEnterStayExitWhileABodyPassesThrough) {
  Object& zone = Make("Zone", {0, 0}, false);
  Box(zone, {2, 2}, true);
  auto* zoneLog = zone.AddComponent<ContactLog2D>();
  Object& ball = Make("Ball", {-3, 0}, true);
  Circle(ball, 0.5f);
  auto* ballLog = ball.AddComponent<ContactLog2D>();
  auto* rb = ball.GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  rb->SetAngularDrag(0);
  rb->SetVelocity({10, 0});  // 0.2 units per step; overlaps while |x| < 1.5

  // Contacts are found at the start of a step, so a report comes one step after the overlap
  // begins or ends: the ball is at x = -1.4 after step 8 and at 1.6 after step 23.
  int enteredAt = 0, exitedAt = 0;
  // Stepping one at a time ties each report to its step number. A step that adds no line is
  // skipped, and a Stay line matches neither name, so the two variables hold the steps of the
  // enter and the exit.
  for (int k = 1; k <= 30; ++k) {
    const size_t before = zoneLog->lines.size();
    Steps(1);
    if (zoneLog->lines.size() == before) continue;
    if (zoneLog->lines.back() == "TriggerEnter Ball") enteredAt = k;
    if (zoneLog->lines.back() == "TriggerExit Ball") exitedAt = k;
  }
  EXPECT_EQ(zoneLog->Compact(), (Lines{"TriggerEnter Ball", "TriggerStay Ball", "TriggerExit Ball"}));
  EXPECT_EQ(ballLog->Compact(), (Lines{"TriggerEnter Zone", "TriggerStay Zone", "TriggerExit Zone"}));
  EXPECT_EQ(enteredAt, 9);
  EXPECT_EQ(exitedAt, 24);
  // 30 steps of 0.2 from x = -3 end at 3.
  EXPECT_NEAR(ball.transform().position().x, 3.f, 1e-3f);  // a trigger does not slow it
}

TEST_F(Physics2DTest, BoxFallsOntoFloorWithCollisionReportsFromBothSides) {
  Object& floor = Make("Floor", {0, -0.5f}, false);
  // One unit high and centred at -0.5, so its top is at y = 0 and the unit box comes to rest with
  // its centre at 0.5.
  Box(floor, {40, 1});
  auto* floorLog = floor.AddComponent<ContactLog2D>();
  Object& box = Make("Box", {0, 2}, true);
  Box(box, {1, 1});
  auto* boxLog = box.AddComponent<ContactLog2D>();
  Steps(100);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(box.transform().position().z, 0.f);
  EXPECT_EQ(boxLog->Compact(), (Lines{"CollisionEnter Floor", "CollisionStay Floor"}));
  ASSERT_EQ(floorLog->collisions.size(), 1u);
  ASSERT_EQ(boxLog->collisions.size(), 1u);
  const Collision2D& onBox = boxLog->collisions[0];
  // The floor has no Rigidbody2D, so the box's report carries a null body, while the floor's
  // report names the box's.
  EXPECT_EQ(onBox.rigidbody, nullptr);
  ASSERT_GE(onBox.contactCount(), 1);
  // The normal points from the other collider towards the one that gets the report: up for the
  // box, down for the floor.
  EXPECT_NEAR(onBox.contacts[0].normal.y, 1.f, 1e-4f);
  EXPECT_GT(onBox.relativeVelocity.y, 3.f);  // the floor comes up at the falling box
  const Collision2D& onFloor = floorLog->collisions[0];
  EXPECT_EQ(onFloor.rigidbody, box.GetComponent<Rigidbody2D>());
  EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.f, 1e-4f);

  // Moving the box away through its transform must end the contact as well, and a single step is
  // enough for the exit to be reported.
  box.transform().SetPosition({0, 5, 0});
  Steps(1);
  EXPECT_EQ(boxLog->lines.back(), "CollisionExit Floor");
}

TEST_F(Physics2DTest, OverlapCircleHonoursLayerMaskAndTriggers) {
  Object& a = Make("A", {0, 0}, false);
  Object& b = Make("B", {2, 0}, true);
  Object& c = Make("C", {0, 2}, false);
  Object& zone = Make("Zone", {-2, 0}, false);
  b.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  a.SetLayer(4);
  b.SetLayer(5);
  c.SetLayer(5);
  // Colliders are added in the order C, A, B, Zone, while the objects were made as A, B, C, Zone.
  // The expected lists follow the collider order, so the two cannot be confused.
  Circle(c, 0.5f);  // enters the world first
  Box(a, {1, 1});
  Circle(b, 0.5f);
  Box(zone, {1, 1}, true);
  auto names = [](const std::vector<Collider2D*>& v) {
    Lines out;
    for (Collider2D* x : v) out.push_back(x->object().name());
    return out;
  };
  std::vector<Collider2D*> found;
  // B and C each reach in to 2 - 0.5 = 1.5, within 1.6. Zone's edge is also 1.5 away, so it is
  // missing here only because triggers are left out unless asked for.
  EXPECT_EQ(world->OverlapCircle({0, 0}, 1.6f, found), 3);
  EXPECT_EQ(names(found), (Lines{"C", "A", "B"}));
  world->OverlapCircle({0, 0}, 1.6f, found, {LayerMask::Of(5)});
  EXPECT_EQ(names(found), (Lines{"C", "B"}));
  world->OverlapCircle({0, 0}, 1.6f, found, {LayerMask::Of(4)});
  EXPECT_EQ(names(found), (Lines{"A"}));
  world->OverlapCircle({0, 0}, 1.6f, found, {LayerMask::All(), QueryTriggers::Include});
  EXPECT_EQ(names(found), (Lines{"C", "A", "B", "Zone"}));
  EXPECT_EQ(world->OverlapCircle({0, 0}, 1.4f, found, {LayerMask::Of(5)}), 0);  // B's edge is at 1.5
  // A's box covers the origin, so even a tiny circle would find it; a negative radius has to give
  // an empty result.
  EXPECT_EQ(world->OverlapCircle({0, 0}, -1, found), 0);
}

TEST_F(Physics2DTest, ForceModesAndKinematicBodies) {
  struct Case {
    ForceMode2D mode;
    float velocity;         // after AddForce((4, 0)) and one step, mass 2
    float angularVelocity;  // after AddTorque(1) and one step, inertia 0.5 * m * r^2 = 0.25
  };
  // Force is spread over the step: 4 / 2 * 0.02 = 0.04 and 1 / 0.25 * 0.02 = 0.08. Impulse changes
  // the velocity at once, giving 2 and 4, with no step time in it.
  const Case cases[] = {{ForceMode2D::Force, 4.f / 2 * 0.02f, 1 / 0.25f * 0.02f},
                        {ForceMode2D::Impulse, 4.f / 2, 1 / 0.25f}};
  for (const Case& c : cases) {
    Object& o = Make("Ball", {0, 0}, true);
    Circle(o, 0.5f);
    auto* rb = o.GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    // Drag would take a little off the spin within the one step and spoil the comparison.
    rb->SetAngularDrag(0);
    rb->SetMass(2);
    rb->AddForce({4, 0}, c.mode);
    rb->AddTorque(1, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.velocity, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity(), c.angularVelocity, 1e-4f);
    // The next case puts its ball at the same spot, so this one has to be gone before it.
    engine->DestroyImmediate(&o);
  }
  Object& k = Make("K", {0, 0}, true, true);
  Box(k, {1, 1});
  auto* kb = k.GetComponent<Rigidbody2D>();
  // A kinematic body ignores forces: even after this push it has not moved at all, hence the exact
  // comparison.
  kb->AddForce({100, 0}, ForceMode2D::Impulse);
  Steps(5);
  EXPECT_EQ(kb->position(), glm::vec2(0, 0));
  kb->MovePosition({1, 2});
  kb->MoveRotation(90);
  Steps(1);
  EXPECT_NEAR(k.transform().position().x, 1.f, 1e-5f);
  EXPECT_NEAR(k.transform().position().y, 2.f, 1e-5f);
  EXPECT_NEAR(kb->rotation(), 90.f, 1e-3f);
  EXPECT_NEAR(k.transform().eulerAngles().z, 90.f, 1e-3f);
  Steps(1);
  EXPECT_EQ(kb->velocity(), glm::vec2(0, 0));  // the move lasted one step
}

TEST_F(Physics2DTest, DestroyingTheOtherSideInsideAReportIsSafe) {
  Object& zone = Make("Zone", {0, 0}, false);
  Box(zone, {4, 4}, true);
  // Two logs on one object get the same report in turn. The first destroys the ball, so the second
  // must be skipped instead of being handed a dead collider. With gravity off the ball would
  // otherwise stay inside the zone and go on producing Stay lines.
  auto* first = zone.AddComponent<ContactLog2D>();
  auto* second = zone.AddComponent<ContactLog2D>();
  Object& ball = Make("Ball", {0, 0}, true);
  Circle(ball, 0.5f);
  ball.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  first->onEnter = [&](Collider2D& other) { engine->DestroyImmediate(&other.object()); };
  Steps(3);
  EXPECT_EQ(first->lines, (Lines{"TriggerEnter Ball"}));
  EXPECT_TRUE(second->lines.empty());
  // The ball had the only body, so zero shows that it left the world too.
  EXPECT_EQ(world->bodyCount(), 0);
}

}  // namespace
