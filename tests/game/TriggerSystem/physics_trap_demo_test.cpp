// A headless run of the physics trap demo scene: a kinematic player walks past the designers'
// physics traps (crusher, route patrol, blasted crates, collapsing bridge, moving platform), each
// loaded from its template, and each does what its actions say.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioSystem/SoundManager.h"
#include "TriggerSystem/Actions/PhysicsTransformAction.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/vecmath.h"
#include "support/fixture.h"
#include "demo_walk_fixture.h"

namespace {

class PhysicsTrapDemoTest : public testing_support::DemoWalkTest {
 protected:
  void SetUp() override {
    DemoWalkTest::SetUp();
    LoadDemo("scenes/physics_trap_demo.json", 7);
  }
};

TEST_F(PhysicsTrapDemoTest, PlayerWalksPastThePhysicsTraps) {
  eng::Transform& crusher = At("Crusher/Crusher");
  eng::Transform& patroller = At("RoutePatrol/Route/Patroller");
  eng::Transform& crate = At("BlastCrates/Crate_1");
  eng::Transform& tile0 = At("CollapseBridge/Tile_0");
  eng::Transform& tile2 = At("CollapseBridge/Tile_2");
  eng::Transform& platform = At("MovingPlatform/Platform");
  auto* platformAction = platform.object().GetComponent<TriggerSystem::PhysicsTransformAction>();
  ASSERT_TRUE(platformAction);

  // The moving platform starts on the first frame and eases across 4 units and back without end.
  float platformMin = 1e9f, platformMax = -1e9f;
  auto watchPlatform = [&] {
    platformMin = std::min(platformMin, platform.position().x);
    platformMax = std::max(platformMax, platform.position().x);
  };
  // The patroller goes round its route (1.2 above the road, 21..26 along it), facing its way.
  float patrolMinX = 1e9f, patrolMaxX = -1e9f, patrolMinZ = 1e9f, patrolMaxZ = -1e9f;
  auto watch = [&] {
    watchPlatform();
    const glm::vec3 p = patroller.position();
    patrolMinX = std::min(patrolMinX, p.x);
    patrolMaxX = std::max(patrolMaxX, p.x);
    patrolMinZ = std::min(patrolMinZ, p.z);
    patrolMaxZ = std::max(patrolMaxZ, p.z);
    EXPECT_NEAR(p.y, 0.6f, 1e-3f);
  };
  Wait(0.5f, watch);
  EXPECT_LT(eng::Angle(patroller.rotation(), eng::EulerToQuat({0, 90, 0})), 1.f);  // first leg: +x

  // The crusher at z = 8 drops 3.4 onto the road after its delay and rises back.
  const float crusherTop = crusher.position().y;
  WalkTo(6, watch);
  EXPECT_EQ(crusher.position().y, crusherTop);
  float crusherLow = crusherTop;
  WalkTo(9, [&] {
    watch();
    crusherLow = std::min(crusherLow, crusher.position().y);
  });
  Wait(1.2f, [&] {
    watch();
    crusherLow = std::min(crusherLow, crusher.position().y);
  });
  EXPECT_NEAR(crusherLow, crusherTop - 3.4f, 0.01f);
  EXPECT_NEAR(crusher.position().y, crusherTop, 1e-3f);

  WalkTo(25, watch);
  EXPECT_NEAR(patrolMinX, -2.4f, 0.05f);
  EXPECT_NEAR(patrolMaxX, 2.4f, 0.05f);
  EXPECT_NEAR(patrolMinZ, 21, 0.05f);
  EXPECT_NEAR(patrolMaxZ, 26, 0.05f);

  // The blast beyond the crates (the zone at z = 28 fires it) throws them up and back down the
  // road, toward the runner.
  const glm::vec3 crateStart = crate.position();
  float crateTop = crateStart.y;
  Wait(1.5f, [&] {
    watchPlatform();
    crateTop = std::max(crateTop, crate.position().y);
  });
  EXPECT_GT(crateTop, crateStart.y + 0.5f);
  EXPECT_LT(crate.position().z, crateStart.z - 1);

  // The bridge at z = 40 lets its tiles fall one after the other.
  auto* bridgeZone = engine->FindObjectByPath("CollapseBridge/Zone")->GetComponent<TriggerSystem::TriggerSource>();
  ASSERT_TRUE(bridgeZone);
  WalkTo(38, watchPlatform);
  EXPECT_FALSE(bridgeZone->hasTriggered());
  while (!bridgeZone->hasTriggered() && player->transform().position().z < 41) engine->Step(1.f / 60);
  ASSERT_TRUE(bridgeZone->hasTriggered());
  Wait(0.4f, watchPlatform);
  EXPECT_NEAR(tile0.position().y, -0.25f, 1e-3f);
  Wait(1.2f, watchPlatform);
  EXPECT_LT(tile0.position().y, -1);
  EXPECT_GT(tile2.position().y, tile0.position().y);
  Wait(1, watchPlatform);
  EXPECT_LT(tile2.position().y, -1);

  EXPECT_NEAR(platformMin, 4, 1e-3f);
  EXPECT_NEAR(platformMax, 8, 1e-3f);
  EXPECT_TRUE(platformAction->isAnimating());
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0) << (log->lines().empty() ? "" : log->lines()[0].text);
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0) << (log->lines().empty() ? "" : log->lines()[0].text);
}

}  // namespace
