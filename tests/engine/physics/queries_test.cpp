// Queries: ray and sphere casts with their filters, overlap sphere and oriented box, and the
// penetration of two colliders at given poses.
#include "physics_fixture.h"

#include <cmath>

#include "engine/math/vecmath.h"

namespace physics_test {
namespace {

constexpr int kGround = 3;

class QueryTest : public PhysicsTest {
 protected:
  // A floor on the ground layer, a player whose capsule stands on it, and a big trigger zone
  // around the player on layer 0.
  void Stage() {
    Floor(kGround);
    player = &Make("Player", {0, 0, 0}, Body::Kinematic);
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    Object& zone = Make("Zone", {0, 1, 0}, Body::None);
    AddBox(zone, {6, 6, 6}, true);
  }
  std::string Name(const RaycastHit& h) const {
    return h.collider ? h.collider->object().name() : std::string("-");
  }
  Object* player = nullptr;
};

struct CastCase {
  const char* name;
  glm::vec3 origin;
  float distance;
  LayerMask layers;
  QueryTriggers triggers;
  bool ignorePlayer;
  const char* hit;     // name of the object hit, "-" for none
  float hitDistance;   // when hit
};

TEST_F(QueryTest, SphereCastExcludesOwnCollidersAndTriggersAndRespectsMasks) {
  Stage();
  const LayerMask notGround{~(1u << kGround)};
  const CastCase cases[] = {
      // The player's ground check: starting 0.1 up, radius 0.3, already touching the floor.
      {"ground check", {0, 0.1f, 0}, 0.2f, LayerMask::All(), QueryTriggers::Ignore, true, "Floor", 0},
      {"own capsule unless excluded", {0, 0.1f, 0}, 0.2f, LayerMask::All(), QueryTriggers::Ignore, false, "Player", 0},
      {"ground layer only", {0, 0.1f, 0}, 0.2f, LayerMask::Of(kGround), QueryTriggers::Ignore, true, "Floor", 0},
      {"ground masked out", {0, 0.1f, 0}, 0.2f, notGround, QueryTriggers::Ignore, true, "-", 0},
      {"triggers when asked", {0, 0.1f, 0}, 0.2f, notGround, QueryTriggers::Include, true, "Zone", 0},
      {"swept down to the floor", {0, 0.5f, 0}, 0.5f, LayerMask::All(), QueryTriggers::Ignore, true, "Floor", 0.2f},
      {"too short to reach", {0, 0.5f, 0}, 0.15f, LayerMask::All(), QueryTriggers::Ignore, true, "-", 0},
  };
  for (const CastCase& c : cases) {
    SCOPED_TRACE(c.name);
    QueryFilter f;
    f.layers = c.layers;
    f.triggers = c.triggers;
    f.ignore = c.ignorePlayer ? player : nullptr;
    RaycastHit hit;
    const bool found = world->SphereCast(c.origin, 0.3f, {0, -1, 0}, c.distance, &hit, f);
    EXPECT_EQ(found ? Name(hit) : std::string("-"), c.hit);
    if (found) {
      EXPECT_NEAR(hit.distance, c.hitDistance, 2e-3f);
      if (std::string(c.hit) == "Floor") {
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
        EXPECT_NEAR(hit.point.y, 0.f, 2e-3f);
      }
    }
  }
}

TEST_F(QueryTest, RaycastFindsTheNearestColliderAndItsBody) {
  Stage();
  Object& body = Make("Body", {0, 0.5f, 10}, Body::Dynamic);
  Object& left = Make("Left", {-1, 0, 0}, Body::None, &body.transform());
  Object& right = Make("Right", {1, 0, 0}, Body::None, &body.transform());
  AddBox(left, {1, 1, 1});
  auto& rightBox = AddBox(right, {1, 1, 1});

  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({1, 0.5f, 0}, {0, 0, 2}, 100, &hit, {LayerMask::All(), QueryTriggers::Ignore, player}));
  EXPECT_EQ(hit.collider.get(), &rightBox);
  EXPECT_EQ(hit.rigidbody.get(), body.GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);

  // Straight down onto the floor from above the player's head.
  ASSERT_TRUE(world->Raycast({2, 5, 0}, {0, -1, 0}, 10, &hit));
  EXPECT_EQ(Name(hit), "Floor");
  EXPECT_NEAR(hit.distance, 5.f, 1e-3f);
  EXPECT_FALSE(world->Raycast({2, 5, 0}, {0, -1, 0}, 4.9f, &hit));
  EXPECT_FALSE(world->Raycast({2, 5, 0}, {0, 0, 0}, 10, &hit));
  EXPECT_FALSE(world->Raycast({NAN, 5, 0}, {0, -1, 0}, 10, &hit));
  EXPECT_FALSE(world->Raycast({2, 5, 0}, {0, -1, 0}, -1, &hit));
  EXPECT_TRUE(world->Raycast({2, 5, 0}, {0, -1, 0}, INFINITY, &hit));
  EXPECT_FALSE(world->Raycast({2, 5, 0}, {0, -1, 0}, 10, &hit, {LayerMask::Of(0)}));
}

TEST_F(QueryTest, OverlapsFindTouchingCollidersInWorldOrder) {
  Object& a = Make("A", {0, 0, 0}, Body::None);
  Object& b = Make("B", {3, 0, 0}, Body::Dynamic);
  Object& c = Make("C", {6, 0, 0}, Body::None);
  b.SetLayer(1);
  c.SetLayer(2);
  AddBox(c, {1, 1, 1});  // enters the world first
  AddBox(a, {1, 1, 1});
  AddBox(b, {1, 1, 1});
  Object& zone = Make("Zone", {3, 0, 0}, Body::None);
  AddBox(zone, {1, 1, 1}, true);

  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> out;
    for (Collider* c : v) out.push_back(c->object().name());
    return out;
  };
  std::vector<Collider*> found;
  EXPECT_EQ(world->OverlapSphere({0, 0, 0}, 3.6f, found), 2);
  EXPECT_EQ(names(found), (std::vector<std::string>{"A", "B"}));
  world->OverlapSphere({0, 0, 0}, 3.6f, found, {LayerMask::All(), QueryTriggers::Include});
  EXPECT_EQ(names(found), (std::vector<std::string>{"A", "B", "Zone"}));
  world->OverlapSphere({3, 0, 0}, 10, found, {LayerMask::Of(1)});
  EXPECT_EQ(names(found), (std::vector<std::string>{"B"}));
  world->OverlapSphere({3, 0, 0}, 10, found);
  EXPECT_EQ(names(found), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(world->OverlapSphere({0, 5, 0}, 1, found), 0);

  // A long thin box between A and B touches both; turned a quarter about y it touches neither.
  EXPECT_EQ(world->OverlapBox({1.5f, 0, 0}, {1.2f, 0.1f, 0.1f}, glm::quat(1, 0, 0, 0), found), 2);
  EXPECT_EQ(world->OverlapBox({1.5f, 0, 0}, {1.2f, 0.1f, 0.1f}, AngleAxis(90, {0, 1, 0}), found), 0);
  EXPECT_EQ(world->OverlapBox({1.5f, 0, 0}, {0, 1, 1}, glm::quat(1, 0, 0, 0), found), 0);
}

struct PenetrationCase {
  const char* name;
  bool sphereA;  // else a unit box
  glm::vec3 posA;
  glm::quat rotB;
  glm::vec3 posB;
  bool overlap;
  glm::vec3 direction;
  float distance;
  float tolerance = 2e-3f;
};

TEST_F(QueryTest, PenetrationOfTwoCollidersAtGivenPoses) {
  // The colliders stand elsewhere (one is not even enabled): only the given poses count.
  Object& oa = Make("A", {50, 0, 0}, Body::None);
  Object& ob = Make("B", {-50, 0, 0}, Body::Dynamic);
  Object& os = Make("S", {0, 50, 0}, Body::None);
  auto& boxA = AddBox(oa, {1, 1, 1});
  auto& boxB = AddBox(ob, {1, 1, 1});
  auto& sphere = AddSphere(os, 0.5f);
  sphere.SetEnabled(false);
  const glm::quat id(1, 0, 0, 0);
  const PenetrationCase cases[] = {
      {"boxes side by side", false, {0, 0, 0}, id, {0.8f, 0, 0}, true, {-1, 0, 0}, 0.2f},
      {"box on top", false, {0, 0.7f, 0}, id, {0, 0, 0}, true, {0, 1, 0}, 0.3f},
      {"apart", false, {0, 0, 0}, id, {1.05f, 0, 0}, false, {0, 0, 0}, 0},
      // Box corners are rounded by the collision margin: here by 0.04 * (sqrt(2) - 1).
      {"turned corner", false, {0, 0, 0}, AngleAxis(45, {0, 1, 0}), {1.1f, 0, 0}, true, {-1, 0, 0},
       0.5f - (1.1f - std::sqrt(0.5f)) - 0.04f * (std::sqrt(2.f) - 1), 2e-3f},
      {"sphere on box", true, {0, 0.9f, 0}, id, {0, 0, 0}, true, {0, 1, 0}, 0.1f},
  };
  for (const PenetrationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Collider& a = c.sphereA ? static_cast<const Collider&>(sphere) : boxA;
    glm::vec3 dir;
    float dist;
    bool hit = world->ComputePenetration(a, c.posA, id, boxB, c.posB, c.rotB, dir, dist);
    ASSERT_EQ(hit, c.overlap);
    if (!hit) continue;
    EXPECT_NEAR(glm::dot(dir, c.direction), 1.f, 1e-3f);
    EXPECT_NEAR(dist, c.distance, c.tolerance);
  }

  // The collider's centre offset is part of its shape's pose.
  boxA.SetCenter({0, 0.5f, 0});
  glm::vec3 dir;
  float dist;
  ASSERT_TRUE(world->ComputePenetration(boxA, {0, 0.2f, 0}, id, boxB, {0, 0, 0}, id, dir, dist));
  EXPECT_NEAR(dir.y, 1.f, 1e-3f);
  EXPECT_NEAR(dist, 0.3f, 2e-3f);
}

TEST_F(QueryTest, TriangleMeshCollidersAreHitOnTheirFaces) {
  // A ramp of two triangles rising along z, as a static mesh.
  Object& ramp = Make("Ramp", {0, 0, 0}, Body::None);
  auto* mesh = ramp.AddComponent<MeshCollider>();
  mesh->SetMesh({{-1, 0, 0}, {1, 0, 0}, {1, 1, 2}, {-1, 1, 2}}, {0, 2, 1, 0, 3, 2});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 5, 1}, {0, -1, 0}, 10, &hit));
  EXPECT_TRUE(mesh->usedAsTriangleMesh());
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_FALSE(world->Raycast({0, 5, 3}, {0, -1, 0}, 10, &hit));

  // The same data as a convex hull on a dynamic body falls and lands on the floor.
  Floor();
  Object& rock = Make("Rock", {5, 3, 0}, Body::Dynamic);
  auto* hull = rock.AddComponent<MeshCollider>();
  hull->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f},
                 {-0.5f, 1, -0.5f}, {0.5f, 1, -0.5f}, {0.5f, 1, 0.5f}, {-0.5f, 1, 0.5f}},
                {0, 1, 2});
  Steps(100);
  EXPECT_FALSE(hull->usedAsTriangleMesh());
  EXPECT_NEAR(rock.transform().position().y, 0.f, 0.03f);
  EXPECT_GE(log->Count(LogLevel::Warning), 1);  // the mesh could not move with the body
}

}  // namespace
}  // namespace physics_test
