// A body's Bullet object is kept through rebuilds, switching off and on, and from a body that is
// gone to the next one. Whatever it went through, a body built on it moves exactly as one built
// on a new object: same poses, step for step, to the last bit.
#include "physics_fixture.h"

#include <functional>
#include <ostream>

namespace physics_test {
namespace {

struct Pose {
  glm::vec3 position;
  glm::quat rotation;
  bool operator==(const Pose&) const = default;
  friend void PrintTo(const Pose& p, std::ostream* os) {
    *os << "(" << p.position.x << ", " << p.position.y << ", " << p.position.z << ") turned (" << p.rotation.w
        << ", " << p.rotation.x << ", " << p.rotation.y << ", " << p.rotation.z << ")";
  }
};

class BodyLifeTest : public PhysicsTest {
 protected:
  // A crate of mass 2 with a box collider.
  Object& Crate(const char* name, glm::vec3 at) {
    Object& o = Make(name, at, Body::Dynamic);
    AddBox(o, {1, 0.5f, 0.8f});
    o.GetComponent<Rigidbody>()->SetMass(2);
    return o;
  }
  // Throws the crate from a fixed pose onto the floor and records where it is at every step
  // until it has come to rest and fallen asleep.
  std::vector<Pose> Throw(Rigidbody& rb) {
    rb.Teleport({0, 2, 0}, glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 0, 1))));
    rb.SetVelocity({1.5f, 2, -0.5f});
    rb.SetAngularVelocity({0.2f, 3, -1});
    std::vector<Pose> poses;
    for (int i = 0; i < 300; ++i) {
      Steps(1);
      poses.push_back({rb.transform().position(), rb.transform().rotation()});
    }
    return poses;
  }
};

struct History {
  const char* name;
  // What happens to the world before the crate it returns is thrown.
  std::function<Rigidbody&()> live;
};

TEST_F(BodyLifeTest, ABodyOnAKeptObjectMovesExactlyAsOneOnANewObject) {
  Floor();
  std::vector<Pose> expected = Throw(*Crate("Crate", {0, 2, 0}).GetComponent<Rigidbody>());

  const History histories[] = {
      {"rebuilt after a switch to kinematic and back",
       [this]() -> Rigidbody& {
         auto* rb = Crate("Crate", {3, 4, 0}).GetComponent<Rigidbody>();
         rb->AddTorque({5, 0, 2}, ForceMode::Impulse);
         Steps(30);
         rb->SetKinematic(true);
         rb->MovePosition({3, 6, 1});
         Steps(5);
         rb->SetKinematic(false);
         return *rb;
       }},
      {"rebuilt for a collider that changed",
       [this]() -> Rigidbody& {
         Object& o = Crate("Crate", {3, 4, 0});
         Steps(40);
         o.GetComponent<BoxCollider>()->SetSize({3, 3, 3});
         Steps(10);
         o.GetComponent<Rigidbody>()->AddForce({30, 0, 0});  // taken down before a step applies it
         o.GetComponent<BoxCollider>()->SetSize({1, 0.5f, 0.8f});
         return *o.GetComponent<Rigidbody>();
       }},
      {"switched off and on with its object after falling asleep",
       [this]() -> Rigidbody& {
         Object& o = Crate("Crate", {3, 0.25f, 0});
         Steps(200);
         o.SetActive(false);
         Steps(10);
         o.SetActive(true);
         return *o.GetComponent<Rigidbody>();
       }},
      {"the object of a kinematic body that is gone",
       [this]() -> Rigidbody& {
         Object& gone = Crate("Gone", {3, 4, 0});
         gone.GetComponent<Rigidbody>()->SetKinematic(true);
         gone.GetComponent<Rigidbody>()->SetFreezeRotation(true, false, true);
         Steps(10);
         engine->DestroyImmediate(&gone);
         return *Crate("Crate", {0, 2, 0}).GetComponent<Rigidbody>();
       }},
      {"the object of a spinning body that is gone",
       [this]() -> Rigidbody& {
         Object& gone = Crate("Gone", {3, 4, 0});
         gone.GetComponent<Rigidbody>()->AddForce({0, 0, 50});
         gone.GetComponent<Rigidbody>()->SetContinuousDetection(true);
         Steps(25);
         engine->DestroyImmediate(&gone);
         return *Crate("Crate", {0, 2, 0}).GetComponent<Rigidbody>();
       }},
  };
  for (const History& h : histories) {
    SCOPED_TRACE(h.name);
    ResetEngine();
    Floor();
    Rigidbody& rb = h.live();
    const std::vector<Pose> poses = Throw(rb);
    ASSERT_EQ(poses.size(), expected.size());
    for (size_t i = 0; i < poses.size(); ++i) {
      ASSERT_EQ(poses[i], expected[i]) << "first differs at step " << i + 1;
    }
    EXPECT_EQ(world->bodyCount(), 1);
    EXPECT_TRUE(rb.IsSleeping());
  }
}

}  // namespace
}  // namespace physics_test
