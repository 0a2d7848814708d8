// Bodies and colliders in the stepped world: resting, force modes, explosions, kinematic pushes,
// transforms moved by code, attachment, scene data.
#include "physics_fixture.h"

#include <cmath>

#include "engine/data/loader.h"

namespace physics_test {
namespace {

// A step is 0.02 s, so 50 steps make a second. The box is 1 high and rests with its centre half of
// that above the floor's top at y = 0.
TEST_F(PhysicsTest, FallingBoxLandsOnFloorAndComesToRest) {
  Floor();
  Object& box = Make("Box", {0, 3, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  auto* rb = box.GetComponent<Rigidbody>();

  Steps(150);  // 3 s: the fall takes about 0.7 s
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box.transform().position().x, 0.f, 1e-3f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);

  Steps(150);
  // Sleep comes some time after landing, so it is checked only after 6 s in all.
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::angle(box.transform().rotation()), 0.f, 1e-3f);
}

TEST_F(PhysicsTest, FallFollowsGravityUntilImpact) {
  Object& ball = Make("Ball", {0, 100, 0}, Body::Dynamic);
  AddSphere(ball, 0.5f);
  Steps(50);  // 1 s of free fall
  // Speed adds up exactly over the steps, 50 * 0.02 * 9.81, hence the tight tolerance. Position
  // depends on whether a step uses the speed before or after its update, which shifts the drop by
  // about 0.1.
  EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y, 100 - 0.5f * 9.81f, 0.15f);  // explicit steps lag a little

  world->SetGravity({0, 0, 0});
  auto* rb = ball.GetComponent<Rigidbody>();
  // Removing gravity only stops the acceleration; the ball would keep its falling speed without
  // this.
  rb->SetVelocity({0, 0, 0});
  Steps(10);
  EXPECT_EQ(rb->velocity(), glm::vec3(0));
}

struct ModeCase {
  ForceMode mode;
  float linear;   // x velocity after AddForce((10, 0, 0)) and one step, mass 2
  float angular;  // y angular velocity after AddTorque((0, 1, 0)) and one step, inertia 0.2
};

// Force and Impulse divide by mass or inertia, the other two do not; Force and Acceleration also
// scale with the 0.02 s step. For the push of 10 on mass 2 the rows expect 0.1, 5, 10 and 0.2.
TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  const ModeCase cases[] = {
      {ForceMode::Force, 10.f / 2 * 0.02f, 1 / 0.2f * 0.02f},
      {ForceMode::Impulse, 10.f / 2, 1 / 0.2f},
      {ForceMode::VelocityChange, 10.f, 1.f},
      {ForceMode::Acceleration, 10.f * 0.02f, 0.02f},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Object& o = Make("Ball", {0, 0, 0}, Body::Dynamic);
    AddSphere(o, 0.5f);  // inertia 0.4 * m * r^2 = 0.2 at mass 2
    auto* rb = o.GetComponent<Rigidbody>();
    // Gravity and angular drag would add their own changes to the speeds compared below.
    rb->SetUseGravity(false);
    rb->SetMass(2);
    rb->SetAngularDrag(0);
    rb->AddForce({10, 0, 0}, c.mode);
    rb->AddTorque({0, 1, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.linear, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, c.angular, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
    Steps(1);  // a force lasts one step
    EXPECT_NEAR(rb->velocity().x, c.linear, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, c.angular, 1e-4f);
    // The next case puts its ball in the same place, so this one has to be gone before the next
    // step or the two would collide.
    engine->DestroyImmediate(&o);
  }
}

// A kinematic body ignores gravity, forces and a set velocity, so its position stays exactly zero.
// A frozen axis takes no spin, while a free one still gets all of its share.
TEST_F(PhysicsTest, KinematicAndFrozenBodiesIgnoreWhatTheyMustIgnore) {
  Object& k = Make("K", {0, 0, 0}, Body::Kinematic);
  AddBox(k, {1, 1, 1});
  auto* kb = k.GetComponent<Rigidbody>();
  kb->AddForce({0, 100, 0}, ForceMode::VelocityChange);
  kb->SetVelocity({5, 0, 0});
  Steps(5);
  EXPECT_EQ(k.transform().position(), glm::vec3(0));

  // Placed 5 units away so that the two boxes do not touch.
  Object& f = Make("F", {5, 0, 0}, Body::Dynamic);
  AddBox(f, {1, 1, 1});
  auto* fb = f.GetComponent<Rigidbody>();
  fb->SetUseGravity(false);
  fb->SetAngularDrag(0);
  fb->SetFreezeRotation(true, false, true);
  // The torque acts on all three axes, so the two frozen ones are really put to the test.
  fb->AddTorque({3, 3, 3}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_EQ(fb->angularVelocity().x, 0.f);
  EXPECT_EQ(fb->angularVelocity().z, 0.f);
  EXPECT_NEAR(fb->angularVelocity().y, 3.f, 1e-3f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithLinearFalloff) {
  Object& o = Make("Ball", {3, 0, 0}, Body::Dynamic);
  AddSphere(o, 0.5f);
  auto* rb = o.GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->AddExplosionForce(10, {0, 0, 0}, 6, 0, ForceMode::VelocityChange);
  // The velocity is read without a step in between: in this mode the push takes effect at once.
  // The strength is 10 * (1 - 3 / 6) = 5.
  EXPECT_NEAR(rb->velocity().x, 5.f, 1e-4f);  // half way out: half the force
  EXPECT_NEAR(rb->velocity().y, 0.f, 1e-6f);

  rb->SetVelocity({0, 0, 0});
  // The ball's surface is only 2.5 away, yet a reach of 2.9 misses: the distance is taken to the
  // body's position at 3.
  rb->AddExplosionForce(10, {0, 0, 0}, 2.9f, 0, ForceMode::VelocityChange);
  EXPECT_EQ(rb->velocity(), glm::vec3(0));  // out of reach

  // The last number lowers the apparent source by 3, which tilts the push to 45 degrees. The
  // strength still follows the real distance of 3; measured from the lowered point, at 4.24, it
  // would be about 2.9 instead of 5.
  rb->AddExplosionForce(10, {0, 0, 0}, 6, 3, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().x, rb->velocity().y, 1e-4f);  // seems to come from (0, -3, 0)
  EXPECT_NEAR(glm::length(rb->velocity()), 5.f, 1e-4f);
}

// MovePosition moves a kinematic body through the world over a step, so it shoves what is in its
// way and reports a velocity. The next test is the counterpart, where setting the transform does
// neither.
TEST_F(PhysicsTest, KinematicMovePositionPushesDynamicBox) {
  Floor();
  Object& pusher = Make("Pusher", {-2, 0.5f, 0}, Body::Kinematic);
  AddBox(pusher, {1, 1, 1});
  Object& box = Make("Box", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  auto* kb = pusher.GetComponent<Rigidbody>();
  Steps(10);  // settle
  const float startX = box.transform().position().x;
  for (int i = 1; i <= 100; ++i) {
    kb->MovePosition({-2 + 0.04f * i, 0.5f, 0});  // 2 units per second
    Steps(1);
    // The pusher reaches its target within the same step, whatever it is pushing.
    EXPECT_NEAR(pusher.transform().position().x, -2 + 0.04f * i, 1e-5f);
  }
  // The pusher ends at x = 2; the box was shoved ahead of it and never overlapped it.
  EXPECT_NEAR(startX, 0.f, 1e-3f);
  // The pusher's front face ends at 2 + 0.5 = 2.5, which puts the box's centre at about 3; the
  // margin allows a slight overlap at the contact.
  EXPECT_GT(box.transform().position().x, 2.9f);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
  // The reported velocity comes from the move itself: 0.04 units in 0.02 s.
  EXPECT_NEAR(kb->velocity().x, 2.f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicTransformSetByCodeTeleportsWithoutPushing) {
  Floor();
  Object& k = Make("K", {-3, 0.5f, 0}, Body::Kinematic);
  AddBox(k, {1, 1, 1});
  Object& box = Make("Box", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  Steps(10);
  // A body swept along this path would run straight through the box at x = 0.
  k.transform().SetPosition({3, 0.5f, 0});  // jumps over the box
  Steps(5);
  EXPECT_NEAR(box.transform().position().x, 0.f, 1e-3f);
  EXPECT_EQ(k.GetComponent<Rigidbody>()->position(), glm::vec3(3, 0.5f, 0));
}

TEST_F(PhysicsTest, TransformChangedByCodeIsTakenOverAtNextStep) {
  Floor();
  Object& box = Make("Box", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  auto* rb = box.GetComponent<Rigidbody>();
  Steps(150);
  // The box must be asleep first, so that the checks below show that a changed transform also
  // wakes it.
  ASSERT_TRUE(rb->IsSleeping());

  box.transform().SetPosition({5, 3, 0});
  EXPECT_NEAR(rb->position().x, 0.f, 1e-3f);  // the body keeps its pose until the step
  Steps(1);
  EXPECT_NEAR(box.transform().position().x, 5.f, 1e-4f);
  EXPECT_LT(box.transform().position().y, 3.f);  // woken and falling from there
  // One step of falling covers only 9.81 * 0.02 * 0.02 = 0.004 units.
  EXPECT_GT(box.transform().position().y, 2.9f);
  EXPECT_FALSE(rb->IsSleeping());

  // A static collider moved by code: queries see it after the next step or a sync.
  Object& wall = Make("Wall", {0, 0.5f, 10}, Body::None);
  AddBox(wall, {4, 1, 1});
  RaycastHit hit;
  // No step runs between adding the wall and this ray, yet the wall is found. Only the later move
  // has to wait for a step or a sync.
  ASSERT_TRUE(world->Raycast({0, 0.5f, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  wall.transform().SetPosition({0, 0.5f, 20});
  // The ray still hits the old place: 10 less half the wall's depth is 9.5.
  ASSERT_TRUE(world->Raycast({0, 0.5f, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  // Takes over changed transforms without advancing time, so the wall is now found at 20 - 0.5 =
  // 19.5.
  world->SyncTransforms();
  ASSERT_TRUE(world->Raycast({0, 0.5f, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

// However a pose is set, on the collider's own object or on one above it, the world takes it
// over at the next step, even after every object has stood still for a long time.
TEST_F(PhysicsTest, PosesSetByCodeAfterALongStillnessAreTakenOver) {
  // Root, holder and wall form a chain of parent and child, so a move can be made at each level.
  // The fourth object serves as the new parent in the last case.
  struct Lane {
    Object *root, *holder, *wall, *elsewhere;
  };
  // Each move is a plain function pointer, so the lambdas capture nothing and get their objects
  // from the lane.
  struct Case {
    const char* what;
    void (*move)(const Lane&);
    float distance;  // from the lane's start along +z to the wall; negative: missed
  };
  // The wall starts 10 units out and is 1 deep, so its near face is at 9.5. Turned by 90 degrees,
  // its width of 2 lies along the ray and brings the face to 10 - 1 = 9. Turning the parent swings
  // the wall out sideways and the ray misses. Under the new parent it stands at 20 + 10, with its
  // face at 29.5.
  const Case cases[] = {
      {"wall's world position",
       [](const Lane& l) {
         l.wall->transform().SetPosition(l.root->transform().position() + glm::vec3(0, 0, 15));
       },
       14.5f},
      {"wall's local position",
       [](const Lane& l) {
         l.wall->transform().SetLocalPosition({0, 0, 5});
       },
       4.5f},
      {"wall's rotation",
       [](const Lane& l) {
         l.wall->transform().SetLocalEulerAngles({0, 90, 0});
       },
       9.f},
      {"parent's position",
       [](const Lane& l) {
         l.holder->transform().SetLocalPosition({0, 0, 3});
       },
       12.5f},
      {"grandparent's position",
       [](const Lane& l) {
         l.root->transform().Translate({0, 0, -2}, true);
       },
       7.5f},
      {"parent's rotation",
       [](const Lane& l) {
         l.holder->transform().SetLocalEulerAngles({0, 90, 0});
       },
       -1.f},
      {"new parent, local pose kept",
       [](const Lane& l) { l.wall->transform().SetParent(&l.elsewhere->transform(), false); }, 29.5f},
  };
  std::vector<Lane> lanes;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Lanes are 30 apart, so a wall swung 10 units sideways stays clear of the next lane's ray.
    const float x = 30.f * float(i);
    Lane l;
    l.elsewhere = &Make("Elsewhere", {x, 0.5f, 20}, Body::None);  // set up before the wall
    l.root = &Make("Root", {x, 0.5f, 0}, Body::None);
    l.holder = &Make("Holder", {0, 0, 0}, Body::None, &l.root->transform());
    l.wall = &Make("Wall", {0, 0, 10}, Body::None, &l.holder->transform());
    AddBox(*l.wall, {2, 1, 1});
    lanes.push_back(l);
  }
  // Four seconds in which nothing moves, so that a shortcut for still objects would have set in by
  // now.
  Steps(200);
  // All moves are made before a single step, which has to pick up every one of them.
  for (size_t i = 0; i < lanes.size(); ++i) cases[i].move(lanes[i]);
  Steps(1);
  for (size_t i = 0; i < lanes.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    RaycastHit hit;
    // The root's z is dropped, so the ray starts at z = 0 even in the case that moves the root to
    // -2.
    const bool found =
        world->Raycast(lanes[i].root->transform().position() * glm::vec3(1, 1, 0), {0, 0, 1}, 100, &hit);
    if (cases[i].distance < 0) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    // Guards against a hit on a wall from another lane.
    EXPECT_EQ(&hit.collider->object(), lanes[i].wall);
    EXPECT_NEAR(hit.distance, cases[i].distance, 1e-3f);
  }
}

// A body that has fallen asleep, whatever wakes it, has its poses written to its object again,
// and again after a second sleep; one asleep under a parent that code moves is taken along.
TEST_F(PhysicsTest, ABodyWokenFromSleepWritesItsPosesBackAgain) {
  Floor();
  struct Case {
    const char* what;
    void (*wake)(Rigidbody&);
  };
  const Case cases[] = {
      {"velocity set",
       [](Rigidbody& rb) {
         rb.SetVelocity({4, 0, 0});
       }},
      {"impulse",
       [](Rigidbody& rb) {
         rb.AddForce({4, 0, 0}, ForceMode::VelocityChange);
       }},
      {"moved by MovePosition", [](Rigidbody& rb) { rb.MovePosition(rb.position() + glm::vec3(1, 0, 0)); }},
  };
  std::vector<Object*> boxes;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The boxes stand 5 apart along z and are pushed along x, so they never touch each other.
    Object& box = Make("Box", {0, 0.5f, 5.f * float(i)}, Body::Dynamic);
    AddBox(box, {1, 1, 1});
    boxes.push_back(&box);
  }
  Object& carrier = Make("Carrier", {-10, 0, 0}, Body::None);
  // The position is local to the carrier, so this box rests at x = -10 in the world.
  Object& carried = Make("Carried", {0, 0.5f, 0}, Body::Dynamic, &carrier.transform());
  AddBox(carried, {1, 1, 1});

  // The second round repeats sleeping and waking with the same bodies, which catches a write-back
  // that resumes only once.
  for (int round = 0; round < 2; ++round) {
    Steps(200);
    for (size_t i = 0; i < boxes.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      auto* rb = boxes[i]->GetComponent<Rigidbody>();
      // The boxes are woken one after another, and each must still be asleep at its turn: waking
      // one leaves the others alone.
      ASSERT_TRUE(rb->IsSleeping());
      // Taken afresh each round, because the box has already moved in the round before.
      const float x = boxes[i]->transform().position().x;
      cases[i].wake(*rb);
      Steps(10);
      // Friction slows the boxes that are given a speed of 4: without it they would cover 0.8
      // units in these 0.2 s, so the bound is low.
      EXPECT_GT(boxes[i]->transform().position().x, x + 0.2f);
      EXPECT_NEAR(boxes[i]->transform().position().x, rb->position().x, 1e-4f);
    }
  }
  auto* carriedBody = carried.GetComponent<Rigidbody>();
  // Nothing has touched this body during both rounds, so it is still asleep when its parent moves.
  ASSERT_TRUE(carriedBody->IsSleeping());
  carrier.transform().SetPosition({-15, 0, 0});
  Steps(1);
  EXPECT_NEAR(carriedBody->position().x, -15.f, 1e-3f);
  EXPECT_NEAR(carried.transform().position().x, -15.f, 1e-3f);
}

TEST_F(PhysicsTest, MovingAStaticColliderAwayWakesTheBodiesOnIt) {
  Object& ledge = Make("Ledge", {0, -0.5f, 0}, Body::None);
  AddBox(ledge, {4, 1, 4});
  Object& box = Make("Box", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  auto* rb = box.GetComponent<Rigidbody>();
  Steps(150);
  ASSERT_TRUE(rb->IsSleeping());
  // The ledge now spans x = 8 to 12, well clear of the box. A sleeping body does not fall, so the
  // move itself has to wake it.
  ledge.transform().SetPosition({10, -0.5f, 0});  // a trap floor slides away
  Steps(25);
  EXPECT_FALSE(rb->IsSleeping());
  // Half a second of falling takes the box from 0.5 down by about 1.2, to roughly -0.7.
  EXPECT_LT(box.transform().position().y, -0.5f);
}

TEST_F(PhysicsTest, TeleportPlacesAtOnceAndKeepsVelocity) {
  Object& o = Make("Ball", {0, 0, 0}, Body::Dynamic);
  AddSphere(o, 0.5f);
  auto* rb = o.GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({1, 0, 0});
  Steps(1);
  // Unlike a changed transform, this updates the object and the body at once, with no step in
  // between.
  rb->Teleport({0, 10, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(o.transform().position(), glm::vec3(0, 10, 0));
  EXPECT_EQ(rb->position(), glm::vec3(0, 10, 0));
  Steps(1);
  // The kept speed of 1 carries the ball 0.02 units in one step, counted from the new place.
  EXPECT_NEAR(o.transform().position().x, 0.02f, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);
}

TEST_F(PhysicsTest, DisablingColliderOrSwitchingKinematicChangesWhatCollides) {
  Object& floor = Floor();
  Object& box = Make("Box", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(box, {1, 1, 1});
  auto* rb = box.GetComponent<Rigidbody>();
  Steps(20);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);

  rb->SetKinematic(true);
  // No speed is left over for the moment when the body becomes dynamic again.
  rb->SetVelocity({0, 0, 0});
  Steps(20);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);  // holds still, no gravity

  rb->SetKinematic(false);
  floor.GetComponent<BoxCollider>()->SetEnabled(false);
  // 0.8 s of free fall is about 3 units, far below the bound of -1.
  Steps(40);
  EXPECT_LT(box.transform().position().y, -1.f);  // falls through
  // A disabled collider is not counted, which leaves only the box's own.
  EXPECT_EQ(world->colliderCount(), 1);
}

TEST_F(PhysicsTest, CollidersOnChildObjectsMoveWithTheParentBody) {
  Floor();
  Object& body = Make("Body", {0, 2, 0}, Body::Dynamic);
  Object& left = Make("Left", {-1, 0, 0}, Body::None, &body.transform());
  Object& right = Make("Right", {1, 0, 0}, Body::None, &body.transform());
  auto& l = AddBox(left, {1, 1, 1});
  auto& r = AddBox(right, {1, 1, 1});
  auto* rb = body.GetComponent<Rigidbody>();
  // A collider on an object without a body belongs to the body on its parent, so both boxes move
  // as one.
  EXPECT_EQ(l.attachedRigidbody(), rb);
  EXPECT_EQ(r.attachedRigidbody(), rb);
  EXPECT_EQ(world->bodyCount(), 1);
  Steps(100);
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.03f);  // the dumbbell lands level
  EXPECT_NEAR(left.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(right.transform().position().x, 1.f, 0.03f);

  // The parent body goes away: the children become static colliders where they are.
  engine->DestroyImmediate(rb);
  // The sync applies the loss of the body without a step, so nothing moves before the checks.
  world->SyncTransforms();
  EXPECT_EQ(l.attachedRigidbody(), nullptr);
  EXPECT_EQ(world->bodyCount(), 0);
  // Both child boxes and the floor.
  EXPECT_EQ(world->colliderCount(), 3);
}

// The scale of 2 along x applies to the centre offset as well as to the size. The box centre is at
// 1 + 0.5 * 2 = 2 and half its width is 1, so it spans 1 to 3. Extents are half sizes: 1 for a
// height of 2, 1.5 for a depth of 3.
TEST_F(PhysicsTest, BoundsFollowPoseScaleAndCentre) {
  Object& o = Make("O", {1, 2, 3}, Body::None);
  o.transform().SetLocalScale({2, 1, 1});
  auto& box = AddBox(o, {1, 2, 3});
  box.SetCenter({0.5f, 0, 0});
  Aabb b = box.bounds();
  EXPECT_NEAR(b.min.x, 1 + 1 - 1, 1e-4f);
  EXPECT_NEAR(b.max.x, 1 + 1 + 1, 1e-4f);
  EXPECT_NEAR(b.extents().y, 1.f, 1e-4f);
  EXPECT_NEAR(b.extents().z, 1.5f, 1e-4f);
}

TEST_F(PhysicsTest, BodiesCollidersAndMaterialsLoadFromSceneFiles) {
  WriteAsset("materials/ice.json", R"({"type": "PhysicsMaterial", "friction": 0, "bounciness": 0.25})");
  WriteAsset("s.json", R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [
      {"type": "BoxCollider", "size": [40, 1, 40], "material": "materials/ice.json"}]},
    {"name": "Zone", "position": [0, 5, 0], "components": [
      {"type": "SphereCollider", "radius": 2, "isTrigger": true}]},
    {"name": "Player", "position": [0, 1, 0], "components": [
      {"type": "Rigidbody", "mass": 3, "drag": 0.5, "freezeRotationX": true, "freezeRotationZ": true,
       "interpolate": true, "continuousDetection": true},
      {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0],
       "material": "materials/ice.json"}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  // The scene can load and still report errors, so the log is checked as well.
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  // The scene holds a single body and one collider of each shape, so FindFirst cannot pick the
  // wrong one.
  auto* rb = engine->FindFirst<Rigidbody>();
  ASSERT_TRUE(rb);
  EXPECT_EQ(rb->mass(), 3.f);
  EXPECT_EQ(rb->drag(), 0.5f);
  // The file leaves out the y axis, which must stay free; this also catches mixed-up axes.
  EXPECT_TRUE(rb->freezeRotationX() && !rb->freezeRotationY() && rb->freezeRotationZ());
  EXPECT_TRUE(rb->interpolate() && rb->continuousDetection());
  auto* capsule = engine->FindFirst<CapsuleCollider>();
  ASSERT_TRUE(capsule && capsule->material());
  EXPECT_EQ(capsule->material()->friction, 0.f);
  EXPECT_EQ(capsule->material()->bounciness, 0.25f);
  EXPECT_EQ(capsule->center(), glm::vec3(0, 1, 0));
  EXPECT_TRUE(engine->FindFirst<SphereCollider>()->isTrigger());

  // The player starts 1 unit up and lands in about 0.45 s, so one second leaves time to settle.
  Steps(50);
  // The capsule's bottom rests on the floor: the object's origin sits at y = 0.
  EXPECT_NEAR(rb->transform().position().y, 0.f, 0.02f);
  // The trigger zone counts as a collider too.
  EXPECT_EQ(world->colliderCount(), 3);
}

// Bad numbers arrive by two routes, from the scene file and from calls, and neither may leave a
// position that is not finite. A single NaN would spread through the arithmetic of each later
// step.
TEST_F(PhysicsTest, BadFieldValuesAreMadeSafe) {
  WriteAsset("s.json", R"({"objects": [
    {"name": "B", "components": [{"type": "Rigidbody", "mass": -4, "drag": -1},
                                 {"type": "BoxCollider", "size": [0, -2, 1e30]}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  auto* rb = engine->FindFirst<Rigidbody>();
  ASSERT_TRUE(rb);
  // Forces are divided by the mass, so it must stay above zero; negative drag becomes 0.
  EXPECT_GT(rb->mass(), 0.f);
  EXPECT_EQ(rb->drag(), 0.f);
  rb->SetMass(std::nanf(""));
  rb->SetVelocity({NAN, 0, 0});
  rb->AddForce({INFINITY, 0, 0});
  rb->MovePosition({0, NAN, 0});
  Steps(5);
  glm::vec3 p = rb->transform().position();
  // Only finiteness is required; where the body ends up is left open.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

}  // namespace
}  // namespace physics_test
