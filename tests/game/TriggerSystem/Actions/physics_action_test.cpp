// The physics action: what each kind does to a 3D or 2D body, its direction rules, the reset,
// the explosion's two passes and the attraction.
#include "physics_fixture.h"

#include <cmath>

#include "TriggerSystem/Actions/PhysicsAction.h"
#include "engine/core/engine.h"

namespace trigger_physics_test {
namespace {

using Kind = PhysicsActionType;

class PhysicsActionKindsTest : public PhysicsActionTest {
 protected:
  // A body with the action on its own object (the action takes the body on its first frame).
  PhysicsAction& MakeBody(glm::vec3 at = glm::vec3(0)) {
    eng::Object& o = Make("Crate", at);
    AddBox(o);
    AddBody(o);
    return *o.AddComponent<PhysicsAction>();
  }
  PhysicsAction& MakeBody2D(glm::vec2 at = glm::vec2(0)) {
    eng::Object& o = Make("Crate2D", {at.x, at.y, 0});
    o.AddComponent<eng::BoxCollider2D>();
    o.AddComponent<eng::Rigidbody2D>();
    auto& a = *o.AddComponent<PhysicsAction>();
    a.is2D = true;
    return a;
  }
  eng::Rigidbody& Body(PhysicsAction& a) { return *a.object().GetComponent<eng::Rigidbody>(); }
  eng::Rigidbody2D& Body2D(PhysicsAction& a) { return *a.object().GetComponent<eng::Rigidbody2D>(); }
};

TEST_F(PhysicsActionKindsTest, BodyKindsOn3DBodies) {
  struct Case {
    Kind kind;
    eng::ForceMode mode;
    glm::vec3 velocity;  // after one physics step
    glm::vec3 spin;
  };
  const glm::vec3 none{0};
  const Case cases[] = {
      {Kind::AddForce, eng::ForceMode::Force, {0, 0.2f, 0}, none},  // 10 over one 0.02 s step
      {Kind::AddForce, eng::ForceMode::VelocityChange, {0, 10, 0}, none},
      {Kind::AddImpulse, eng::ForceMode::Force, {0, 10, 0}, none},  // always an impulse
      {Kind::SetVelocity, eng::ForceMode::Force, {0, 10, 0}, none},
      {Kind::AddTorque, eng::ForceMode::VelocityChange, none, {0, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    PhysicsAction& a = MakeBody();
    a.actionType = c.kind;
    a.forceMode = c.mode;
    Steps(1);
    Fire(a);
    Steps(1);
    ExpectNear(Body(a).velocity(), c.velocity, 1e-3f);
    ExpectNear(Body(a).angularVelocity(), c.spin, 0.05f);
    engine->DestroyImmediate(&a.object());
  }

  PhysicsAction& a = MakeBody();
  Steps(1);
  a.actionType = Kind::SetKinematic;
  Fire(a);
  EXPECT_TRUE(Body(a).isKinematic());
  a.actionType = Kind::SetGravity;
  a.useGravity = false;
  Fire(a);
  EXPECT_FALSE(Body(a).useGravity());
}

TEST_F(PhysicsActionKindsTest, BodyKindsOn2DBodies) {
  struct Case {
    Kind kind;
    eng::ForceMode2D mode;
    glm::vec2 velocity;  // after one physics step
  };
  const Case cases[] = {
      {Kind::AddForce, eng::ForceMode2D::Force, {0, 0.2f}},
      {Kind::AddForce, eng::ForceMode2D::Impulse, {0, 10}},
      {Kind::AddImpulse, eng::ForceMode2D::Force, {0, 10}},
      {Kind::SetVelocity, eng::ForceMode2D::Force, {0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    PhysicsAction& a = MakeBody2D();
    a.actionType = c.kind;
    a.forceMode2D = c.mode;
    Steps(1);
    Fire(a);
    Steps(1);
    EXPECT_NEAR(Body2D(a).velocity().x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(Body2D(a).velocity().y, c.velocity.y, 1e-3f);
    engine->DestroyImmediate(&a.object());
  }

  PhysicsAction& a = MakeBody2D();
  Steps(1);
  a.actionType = Kind::AddTorque;
  Fire(a);
  Steps(1);
  EXPECT_GT(Body2D(a).angularVelocity(), 0);
  a.actionType = Kind::SetKinematic;
  Fire(a);
  EXPECT_TRUE(Body2D(a).isKinematic());
  a.actionType = Kind::SetGravity;
  a.gravityScale = 0.5f;
  Fire(a);
  EXPECT_FLOAT_EQ(Body2D(a).gravityScale(), 0.5f);
}

TEST_F(PhysicsActionKindsTest, DirectionRules) {
  PhysicsAction& a = MakeBody({2, 0, 0});
  eng::Rigidbody& rb = Body(a);
  a.actionType = Kind::SetVelocity;
  Steps(1);

  // A direction of zero length: SetVelocity stops the body, force and torque add nothing.
  rb.SetVelocity({3, 0, 0});
  a.forceDirection = glm::vec3(0);
  Fire(a);
  ExpectNear(rb.velocity(), glm::vec3(0));
  for (Kind k : {Kind::AddForce, Kind::AddImpulse, Kind::AddTorque}) {
    a.actionType = k;
    Fire(a);
    Steps(1);
    ExpectNear(rb.velocity(), glm::vec3(0));
    ExpectNear(rb.angularVelocity(), glm::vec3(0));
  }

  // The direction is normalised, and turned by the action's rotation with useLocalDirection.
  a.actionType = Kind::SetVelocity;
  a.forceDirection = {0, 5, 0};
  Fire(a);
  ExpectNear(rb.velocity(), {0, 10, 0});
  a.transform().SetEulerAngles({0, 0, -90});  // its up is world +x
  a.useLocalDirection = true;
  Fire(a);
  ExpectNear(rb.velocity(), {10, 0, 0});

  // relativeToTrigger: straight away from the object that caused the firing, whatever the
  // direction says; without a cause the direction applies.
  a.relativeToTrigger = true;
  eng::Object& cause = Make("Player", {2, 0, 3});
  Fire(a, &cause);
  ExpectNear(rb.velocity(), {0, 0, -10});
  Fire(a);
  ExpectNear(rb.velocity(), {10, 0, 0});
  cause.transform().SetPosition(a.transform().position());
  Fire(a, &cause);
  ExpectNear(rb.velocity(), glm::vec3(0));

  // On a 2D body, away from the cause as seen from the 2D body, even with a 3D body assigned too.
  PhysicsAction& b = MakeBody2D({3, 0});
  b.targetBody = &rb;
  b.actionType = Kind::SetVelocity;
  b.relativeToTrigger = true;
  Steps(1);
  Fire(b, &cause);
  EXPECT_NEAR(Body2D(b).velocity().x, 10, 1e-3f);
  EXPECT_NEAR(Body2D(b).velocity().y, 0, 1e-3f);
}

TEST_F(PhysicsActionKindsTest, ResetRestoresTheRecordedSettingsAndStopsTheBody) {
  PhysicsAction& a = MakeBody();
  eng::Rigidbody& rb = Body(a);
  Steps(1);
  EXPECT_FALSE(a.originalKinematic());
  EXPECT_TRUE(a.originalGravity());
  a.actionType = Kind::SetGravity;
  a.useGravity = false;
  Fire(a);
  a.actionType = Kind::SetVelocity;
  Fire(a);
  rb.SetAngularVelocity({0, 3, 0});
  Steps(5);
  const glm::vec3 moved = rb.position();
  a.actionType = Kind::SetKinematic;
  Fire(a);
  a.OnTriggerReset();
  EXPECT_FALSE(rb.isKinematic());
  EXPECT_TRUE(rb.useGravity());
  ExpectNear(rb.velocity(), glm::vec3(0));
  ExpectNear(rb.angularVelocity(), glm::vec3(0));
  ExpectNear(rb.position(), moved);  // the pose is not restored

  PhysicsAction& b = MakeBody2D();
  eng::Rigidbody2D& rb2 = Body2D(b);
  rb2.SetKinematic(true);
  rb2.SetGravityScale(2);
  Steps(1);
  b.actionType = Kind::SetGravity;
  b.gravityScale = 0;
  Fire(b);
  b.actionType = Kind::SetKinematic;
  b.isKinematic = false;
  Fire(b);
  rb2.SetVelocity({4, 4});
  rb2.SetAngularVelocity(2);
  b.OnTriggerReset();
  EXPECT_TRUE(rb2.isKinematic());
  EXPECT_FLOAT_EQ(rb2.gravityScale(), 2);
  EXPECT_FLOAT_EQ(rb2.velocity().x, 0);
  EXPECT_FLOAT_EQ(rb2.velocity().y, 0);
  EXPECT_FLOAT_EQ(rb2.angularVelocity(), 0);
}

TEST_F(PhysicsActionKindsTest, BodyTakenOnTheFirstFrame) {
  // Fired before its first frame, an action without an assigned body does nothing to the body
  // on its object, and a reset leaves that body's settings alone.
  PhysicsAction& early = MakeBody();
  early.actionType = Kind::SetVelocity;
  Fire(early);
  early.actionType = Kind::SetKinematic;
  Fire(early);
  early.OnTriggerReset();
  EXPECT_FALSE(Body(early).isKinematic());
  ExpectNear(Body(early).velocity(), glm::vec3(0));
  EXPECT_EQ(early.targetBody.get(), nullptr);

  // A body assigned elsewhere is acted on even then, and its settings from before that first
  // firing are what the reset restores.
  eng::Object& other = Make("Other", {5, 0, 0});
  AddBox(other);
  eng::Rigidbody& otherBody = AddBody(other);
  PhysicsAction& assigned = *Make("Switch", {0, 3, 0}).AddComponent<PhysicsAction>();
  assigned.targetBody = &otherBody;
  assigned.actionType = Kind::SetKinematic;
  Fire(assigned);
  EXPECT_TRUE(otherBody.isKinematic());
  Steps(1);
  assigned.OnTriggerReset();
  EXPECT_FALSE(otherBody.isKinematic());

  // With startTriggered, the start firing acts on the body taken just before.
  PhysicsAction& start = MakeBody({0, 0, 9});
  start.actionType = Kind::SetVelocity;
  start.startTriggered = true;
  Steps(1);
  EXPECT_EQ(start.targetBody.get(), &Body(start));
  ExpectNear(Body(start).velocity(), {0, 10, 0});
}

TEST_F(PhysicsActionKindsTest, ExplosionPushesBodiesAwayFromTheTriggerPosition) {
  // The action stands far away: the centre is the record's trigger position.
  PhysicsAction& a = *Make("Bomb", {50, 0, 0}).AddComponent<PhysicsAction>();
  a.actionType = Kind::Explode;
  a.explosionLayers = eng::LayerMask{~(1u << 3)};
  auto body = [&](const char* name, glm::vec3 at, int layer = 0) -> eng::Rigidbody& {
    eng::Object& o = Make(name, at);
    o.SetLayer(layer);
    AddSphere(o);
    return AddBody(o);
  };
  eng::Rigidbody& near = body("Near", {2, 0, 0});
  eng::Rigidbody& far = body("Far", {10, 0, 0});
  eng::Rigidbody& masked = body("Masked", {0, 0, 2}, 3);
  // A body whose collider sits on a child object is passed over.
  eng::Object& parent = Make("Parent", {-2, 0, 0});
  eng::Rigidbody& parentBody = AddBody(parent);
  AddSphere(Make("Shape", {0, 0, 0}, &parent.transform()));
  Steps(1);
  Fire(a, nullptr, {0, 0, 0});
  Steps(1);
  EXPECT_GT(near.velocity().x, 1);
  EXPECT_GT(near.velocity().y, 0);  // lifted
  ExpectNear(far.velocity(), glm::vec3(0));
  ExpectNear(masked.velocity(), glm::vec3(0));
  ExpectNear(parentBody.velocity(), glm::vec3(0));

  // 2D pass: the impulse falls off with the distance of the body (not its collider), so a body
  // that only reaches into the circle is pulled toward the centre.
  auto body2d = [&](const char* name, glm::vec2 at, float radius) -> eng::Rigidbody2D& {
    eng::Object& o = Make(name, {at.x, at.y, 0});
    o.AddComponent<eng::CircleCollider2D>()->SetRadius(radius);
    return *o.AddComponent<eng::Rigidbody2D>();
  };
  eng::Rigidbody2D& inside = body2d("Inside", {2, 0}, 0.5f);
  eng::Rigidbody2D& reaching = body2d("Reaching", {-5.5f, 0}, 1);
  Steps(1);
  a.explosionForce = 50;
  Fire(a, nullptr, {0, 0, 0});
  Steps(1);
  // f = 50 * (1 - 2 / 5) = 30: (30, 0) + (0, 30).
  EXPECT_NEAR(inside.velocity().x, 30, 0.1f);
  EXPECT_NEAR(inside.velocity().y, 30, 0.1f);
  // f = 50 * (1 - 5.5 / 5) = -5: (-1, 0) * -5 + (0, -5).
  EXPECT_NEAR(reaching.velocity().x, 5, 0.1f);
  EXPECT_NEAR(reaching.velocity().y, -5, 0.1f);

  // Without a reach there is no fall-off, and nothing becomes not-a-number.
  a.explosionRadius = 0;
  inside.SetVelocity({0, 0});
  Fire(a, nullptr, {2, 0, 0});
  Steps(1);
  EXPECT_TRUE(std::isfinite(inside.velocity().x) && std::isfinite(inside.velocity().y));
}

TEST_F(PhysicsActionKindsTest, AttractionPullsForTwoSecondsAndAddsUp) {
  for (int firings : {1, 2}) {
    SCOPED_TRACE(firings);
    PhysicsAction& a = *Make("Magnet", {0, 0, 0}).AddComponent<PhysicsAction>();
    a.actionType = Kind::Attract;
    a.attractStrength = 1;
    eng::Object& o = Make("Iron", {5, 0, 0});
    AddSphere(o);
    eng::Rigidbody& rb = AddBody(o);
    Steps(1);
    for (int i = 0; i < firings; ++i) Fire(a);
    EXPECT_FALSE(a.IsTriggered() == false);
    Steps(150);
    // 1 per second toward the centre for 2 s, per running pull.
    EXPECT_NEAR(rb.velocity().x, -2.f * static_cast<float>(firings), 0.05f);
    const glm::vec3 v = rb.velocity();
    Steps(20);
    ExpectNear(rb.velocity(), v);
    engine->DestroyImmediate(&a.object());
    engine->DestroyImmediate(&o);
  }
}

}  // namespace
}  // namespace trigger_physics_test
