// A body that is held and let go as the game's character is (switched kinematic with its collider
// taken out of the world, then back) allocates nothing once it has been through that before,
// Bullet's own blocks included (the physics module's heap for Bullet takes new blocks through
// operator new), and still falls, lands and reports its contacts afterwards.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>

#include "physics_fixture.h"

#include "support/counting_new.h"

namespace physics_test {
namespace {

class Touches : public Component {
 public:
  int enters = 0, exits = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnCollisionExit(const Collision&) override { ++exits; }
};

class BodyRebuildTest : public PhysicsTest {};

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

// A trap's block switched off and on again with its object (a vanishing floor, a pop-up block)
// keeps its Bullet object parked meanwhile: once warm, nothing is allocated, and it is solid again.
TEST_F(BodyRebuildTest, AnObjectSwitchedOffAndOnAgainAllocatesNothingOnceWarm) {
  Floor();
  Object& block = Make("Block", {0, 0.5f, 0}, Body::Dynamic);
  AddBox(block, {1, 1, 1});
  auto* touches = block.AddComponent<Touches>();
  Steps(10);
  auto offAndOn = [&] {
    block.SetActive(false);
    Steps(20);
    EXPECT_EQ(world->bodyCount(), 0) << "switched off, it is out of the world";
    block.SetActive(true);
    Steps(20);
  };
  offAndOn();
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 3; ++i) offAndOn();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(world->bodyCount(), 1);
  EXPECT_NEAR(block.transform().position().y, 0.5f, 0.03f) << "it stands on the floor again";
  EXPECT_EQ(touches->enters, 5) << "each return to the floor is a new touch";
}

// The premise of the test above: Bullet's blocks are kept once freed, and new ones are seen.
TEST(BulletHeap, ReusesFreedBlocksAndTakesNewOnesThroughOperatorNew) {
  void* small = btAlignedAlloc(100, 16);
  btAlignedFree(small);
  g_allocations = 0;
  g_counting = true;
  void* again = btAlignedAlloc(100, 16);
  void* large = btAlignedAlloc(64 * 1024, 16);
  void* aligned = btAlignedAlloc(24, 64);
  g_counting = false;
  EXPECT_EQ(again, small);
  EXPECT_EQ(g_allocations.load(), 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
  btAlignedFree(again);
  btAlignedFree(large);
  btAlignedFree(aligned);
}

}  // namespace
}  // namespace physics_test
