// A body that is held and let go as the game's character is (switched kinematic with its collider
// taken out of the world, then back) allocates nothing once it has been through that before,
// Bullet's own blocks included, and still falls, lands and reports its contacts afterwards.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#include "physics_fixture.h"

#include "support/counting_new.h"

namespace physics_test {
namespace {

void* CountingBulletAlloc(size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }

class Touches : public Component {
 public:
  int enters = 0, exits = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnCollisionExit(const Collision&) override { ++exits; }
};

class BodyRebuildTest : public PhysicsTest {
 protected:
  // Bullet's blocks come from malloc either way, so they can be freed by either allocator.
  void SetUp() override {
    btAlignedAllocSetCustom(&CountingBulletAlloc, &BulletFree);
    PhysicsTest::SetUp();
  }
  void TearDown() override {
    PhysicsTest::TearDown();
    btAlignedAllocSetCustom(nullptr, nullptr);
  }
};

TEST_F(BodyRebuildTest, HoldingAndReleasingABodyAllocatesNothingOnceWarm) {
  Floor();
  Object& player = Make("Player", {0, 1, 0}, Body::Dynamic);
  auto* capsule = player.AddComponent<CapsuleCollider>();  // 2 high: stands at y = 1
  auto* rb = player.GetComponent<Rigidbody>();
  auto* touches = player.AddComponent<Touches>();
  Steps(10);
  ASSERT_EQ(touches->enters, 1);

  // Held one unit up, out of the world's reach; then let go to fall back onto the floor.
  auto holdAndRelease = [&] {
    rb->SetKinematic(true);
    rb->SetVelocity(glm::vec3(0));
    capsule->SetEnabled(false);
    player.transform().SetPosition({0, 2, 0});
    Steps(5);
    EXPECT_NEAR(player.transform().position().y, 2.f, 1e-4f) << "a held body stays where it is put";
    rb->SetKinematic(false);
    capsule->SetEnabled(true);
    Steps(40);
  };
  holdAndRelease();
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 3; ++i) holdAndRelease();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);

  EXPECT_NEAR(player.transform().position().y, 1.f, 0.03f) << "it fell back and stands on the floor";
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_EQ(touches->enters, 5);
  EXPECT_EQ(touches->exits, 4);
  EXPECT_EQ(world->bodyCount(), 1);
  EXPECT_EQ(world->colliderCount(), 2);
}

}  // namespace
}  // namespace physics_test
