// A level with thousands of static colliders: the broadphase's trees stay shallow however the
// colliders stand (a row along the road is the arrangement that once made them as deep as the
// row), and what was taken in as one large batch is met by bodies and queries as any collider.
#include "physics_fixture.h"

#include <cmath>
#include <random>

namespace physics_test {
namespace {

class ManyCollidersTest : public PhysicsTest {};

struct Arrangement {
  const char* name;
  glm::vec3 (*at)(int i, int n);
};

TEST_F(ManyCollidersTest, BroadphaseStaysShallowWhateverTheArrangement) {
  constexpr int kCount = 4096;
  const Arrangement arrangements[] = {
      {"a row along x", [](int i, int) { return glm::vec3(float(i) * 1.1f, 0, 0); }},
      {"a row along z, backwards", [](int i, int) { return glm::vec3(0, 0, -float(i) * 1.1f); }},
      {"a diagonal", [](int i, int) { return glm::vec3(float(i), float(i), float(i)) * 1.1f; }},
      {"a 64 x 64 grid", [](int i, int) { return glm::vec3(float(i % 64), 0, float(i / 64)) * 1.1f; }},
      {"a spiral",
       [](int i, int) {
         const float t = float(i) * 0.05f;
         return glm::vec3(std::cos(t) * t, 0, std::sin(t) * t) * 2.f;
       }},
      {"scattered",
       [](int i, int) {
         std::mt19937 rng{unsigned(i)};
         std::uniform_real_distribution<float> u(0, 200);
         return glm::vec3(u(rng), u(rng), u(rng));
       }},
  };
  // A balanced tree of 4096 leaves is 13 deep; one built in row order was about 4096 deep.
  const int bound = 3 * int(std::log2(float(kCount)));
  for (const Arrangement& a : arrangements) {
    SCOPED_TRACE(a.name);
    ResetEngine();
    for (int i = 0; i < kCount; ++i) AddBox(Make("Box", a.at(i, kCount), Body::None), {1, 1, 1});
    world->SyncTransforms();
    EXPECT_EQ(world->colliderCount(), kCount);
    EXPECT_LE(world->broadphaseDepth(), bound) << "as taken in";
    Steps(3);  // the broadphase moves them into its tree of still objects meanwhile
    EXPECT_LE(world->broadphaseDepth(), bound) << "after the first steps";
  }
}

// 1000 road boxes in a row, every tenth with a trigger above it: a ball dropped on box 700 passes
// its trigger and lands on it, rays down hit the box below them, and overlaps list colliders in
// the order they were added.
TEST_F(ManyCollidersTest, ALargeBatchIsMetByBodiesAndQueriesAsAnyCollider) {
  for (int i = 0; i < 1000; ++i) {
    Object& road = Make("Road" + std::to_string(i), {float(i), -0.5f, 0}, Body::None);
    AddBox(road, {1, 1, 1});
    if (i % 10 == 0) AddBox(Make("Zone" + std::to_string(i), {float(i), 1.5f, 0}, Body::None), {1, 1, 1}, true);
  }
  Object& ball = Make("Ball", {700, 3, 0}, Body::Dynamic);
  AddSphere(ball, 0.25f);
  auto* log = ball.AddComponent<ContactLog>();
  Steps(100);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f) << "it stands on the road";
  EXPECT_NEAR(ball.transform().position().x, 700.f, 0.3f);
  ASSERT_GE(log->lines.size(), 3u);
  EXPECT_EQ(log->lines[0], "TriggerEnter Zone700");
  EXPECT_EQ(log->Compact().back(), "CollisionStay Road700") << "at rest on the box it fell on";

  for (int i : {0, 1, 333, 999}) {
    RaycastHit hit;
    QueryFilter f;
    f.triggers = QueryTriggers::Ignore;
    ASSERT_TRUE(world->Raycast({float(i), 5, 0.2f}, {0, -1, 0}, 10, &hit, f)) << i;
    EXPECT_EQ(hit.collider->object().name(), "Road" + std::to_string(i));
    EXPECT_NEAR(hit.distance, 5.f, 1e-3f);
  }
  std::vector<Collider*> found;
  QueryFilter withTriggers;
  withTriggers.triggers = QueryTriggers::Include;
  ASSERT_EQ(world->OverlapBox({500, 0.5f, 0}, {1.2f, 1.2f, 1}, glm::quat(1, 0, 0, 0), found, withTriggers), 4);
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Road499", "Road500", "Zone500", "Road501"}));
}

}  // namespace
}  // namespace physics_test
