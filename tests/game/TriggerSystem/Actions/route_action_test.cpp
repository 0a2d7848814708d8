// The route action: one path tween through the route's points, its end behaviours, local
// routes, orientation, reset, pause and resume, route editing and the debug drawing.
#include "physics_fixture.h"

#include "TriggerSystem/Actions/RouteAction.h"
#include "engine/core/engine.h"
#include "engine/render/debug_draw.h"

namespace trigger_physics_test {
namespace {

class RouteActionTest : public PhysicsActionTest {
 protected:
  // A mover at the origin with a route of two legs, 4 units each: forward, then right.
  RouteAction& MakeRoute(glm::vec3 at = glm::vec3(0)) {
    eng::Object& o = Make("Mover", at);
    auto& a = *o.AddComponent<RouteAction>();
    a.duration = 1;
    a.AddPoint({0, 0, 4});
    a.AddPoint({4, 0, 4});
    return a;
  }
  // Frames of 0.125 s until `seconds` have passed.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.125f) engine->Step(0.125f);
  }
  static glm::vec3 At(const RouteAction& a) { return a.transform().position(); }
};

TEST_F(RouteActionTest, EndBehaviours) {
  struct Case {
    RouteEndBehavior end;
    glm::vec3 at1_25;  // a quarter into the second run
    bool moving;       // still moving after it
  };
  const Case cases[] = {
      {RouteEndBehavior::Stop, {4, 0, 4}, false},
      {RouteEndBehavior::Loop, {0, 0, 2}, true},      // starts again where it was fired
      {RouteEndBehavior::PingPong, {2, 0, 4}, true},  // runs back along the same path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    RouteAction& a = MakeRoute();
    a.endBehavior = c.end;
    Run(0.125f);
    Fire(a);
    Run(0.5f);
    ExpectNear(At(a), {0, 0, 4});  // half the length: the corner
    Run(0.25f);
    ExpectNear(At(a), {2, 0, 4});
    Run(0.125f);
    ExpectNear(At(a), {3, 0, 4});
    Run(0.375f);
    ExpectNear(At(a), c.at1_25);
    EXPECT_EQ(a.IsMoving(), c.moving);
    ExpectSameRotation(a.transform().rotation(), glm::quat(1, 0, 0, 0));  // not turned
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(RouteActionTest, ASecondFiringStartsAgainFromWhereTheTargetIs) {
  RouteAction& a = MakeRoute();
  Run(0.125f);
  Fire(a);
  Run(0.25f);
  ExpectNear(At(a), {0, 0, 2});
  Fire(a);  // the new path: (0, 0, 2) -> (0, 0, 4) -> (4, 0, 4), 6 units in 1 s
  Run(0.5f);
  ExpectNear(At(a), {1, 0, 4});
  Run(0.5f);
  ExpectNear(At(a), {4, 0, 4});
  EXPECT_FALSE(a.IsMoving());
}

TEST_F(RouteActionTest, ALocalRouteIsFixedInTheWorldWhenFired) {
  // The action sits on the moving object itself; its points are turned into world space by its
  // own position, rotation and scale at the firing, so the motion does not drag the route along.
  RouteAction& a = MakeRoute({10, 0, 0});
  a.useLocalSpace = true;
  a.transform().SetLocalScale(glm::vec3(2));
  a.transform().SetEulerAngles({0, 90, 0});  // its +z is world +x
  Run(0.125f);
  Fire(a);
  Run(0.5f);
  ExpectNear(At(a), {18, 0, 0});
  Run(0.5f);
  ExpectNear(At(a), {18, 0, -8});
}

TEST_F(RouteActionTest, ResetSnapsBackAtOnce) {
  RouteAction& a = MakeRoute({1, 0, 1});
  a.transform().SetEulerAngles({0, 45, 0});
  a.orientToPath = true;
  a.endBehavior = RouteEndBehavior::Loop;
  Run(0.125f);
  Fire(a);
  Run(0.375f);
  a.OnTriggerReset();
  EXPECT_FALSE(a.IsMoving());
  ExpectNear(At(a), {1, 0, 1});
  ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat({0, 45, 0}));
  Run(0.5f);
  ExpectNear(At(a), {1, 0, 1});
  ExpectNear(a.startPosition(), {1, 0, 1});
}

TEST_F(RouteActionTest, AFiringBeforeTheFirstFrameSetsUpFirst) {
  // A copy fired as soon as it is made: it takes its own object and records where it stood.
  RouteAction& a = MakeRoute({1, 0, 0});
  Fire(a);
  EXPECT_EQ(a.targetTransform.get(), &a.object());
  ExpectNear(a.startPosition(), {1, 0, 0});
  Run(1);
  ExpectNear(At(a), {4, 0, 4});
  a.OnTriggerReset();
  ExpectNear(At(a), {1, 0, 0});
}

TEST_F(RouteActionTest, TooShortARouteDoesNothingButCountsAsTriggered) {
  RouteAction& a = MakeRoute({1, 2, 3});
  a.ClearRoute();
  a.AddPoint({5, 5, 5});
  Run(0.125f);
  Fire(a);
  EXPECT_TRUE(a.IsTriggered());
  EXPECT_FALSE(a.IsMoving());
  Run(0.5f);
  ExpectNear(At(a), {1, 2, 3});

  // Points added later make a route for the next firing.
  a.AddPoint({5, 2, 3});
  Fire(a);
  Run(1);
  ExpectNear(At(a), {5, 2, 3});
}

TEST_F(RouteActionTest, OrientsAlongThePathWithTheOffsetOnTop) {
  for (glm::vec3 offset : {glm::vec3(0), glm::vec3(0, 0, 30)}) {
    SCOPED_TRACE(offset.z);
    RouteAction& a = MakeRoute();
    a.orientToPath = true;
    a.orientOffset = offset;
    Run(0.125f);
    Fire(a);
    Run(0.25f);
    ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat(offset), 0.5f);  // facing +z
    Run(0.5f);
    ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat({0, 90, 0}) * eng::EulerToQuat(offset),
                       0.5f);  // facing +x, the offset applied once
    Run(0.5f);
    ExpectSameRotation(a.transform().rotation(), eng::EulerToQuat({0, 90, 0}) * eng::EulerToQuat(offset),
                       0.5f);
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(RouteActionTest, PauseHoldsAndResumePlaysOn) {
  RouteAction& a = MakeRoute();
  a.Pause();  // nothing to pause yet
  a.Resume();
  Run(0.125f);
  Fire(a);
  Run(0.25f);
  a.Pause();
  Run(0.5f);
  ExpectNear(At(a), {0, 0, 2});
  a.Resume();
  Run(0.25f);
  ExpectNear(At(a), {0, 0, 4});
}

TEST_F(RouteActionTest, CatmullRomRoutesPassThroughTheirPoints) {
  EXPECT_EQ(RouteAction::CatmullRom({0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {9, 9, 9}, 0), glm::vec3(1, 2, 3));
  EXPECT_EQ(RouteAction::CatmullRom({0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {9, 9, 9}, 1), glm::vec3(4, 5, 6));
  ExpectNear(RouteAction::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f), {1.5f, 0, 0});

  RouteAction& a = MakeRoute();
  a.routeType = RouteType::CatmullRom;
  Run(0.125f);
  Fire(a);
  float closest = 1e9f;
  for (int i = 0; i < 8; ++i) {
    Run(0.125f);
    closest = std::min(closest, glm::distance(At(a), glm::vec3(0, 0, 4)));
  }
  EXPECT_LT(closest, 0.6f);  // rounds the corner near its point
  EXPECT_GT(glm::distance(At(a), glm::vec3(0, 0, 4)), 3);
  ExpectNear(At(a), {4, 0, 4});
}

TEST_F(RouteActionTest, DrawsTheStoredRoute) {
  RouteAction& a = MakeRoute();
  a.AddPoint({4, 0, 8});
  a.routeColor = eng::Color{0.5f, 0.5f, 0.5f, 1};
  eng::DebugDraw draw;
  a.OnDrawDebug(draw);
  ASSERT_EQ(draw.lines().size(), 4u);  // two straight segments
  EXPECT_EQ(draw.lines()[0].position, glm::vec3(0, 0, 4));
  EXPECT_EQ(draw.lines()[3].position, glm::vec3(4, 0, 8));
  ASSERT_EQ(draw.spheres().size(), 3u);
  EXPECT_EQ(draw.spheres()[0].color, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(draw.spheres()[1].color, a.routeColor);
  EXPECT_EQ(draw.spheres()[2].color, (eng::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(draw.spheres()[2].radius, 0.2f);

  // Curves: previewResolution pieces per segment (within 10..100), ending on each point.
  for (auto [resolution, pieces] : {std::pair{50, 50}, std::pair{3, 10}, std::pair{500, 100}}) {
    draw.Clear();
    a.routeType = RouteType::CatmullRom;
    a.previewResolution = resolution;
    a.OnDrawDebug(draw);
    ASSERT_EQ(draw.lines().size(), static_cast<size_t>(2 * 2 * pieces));
    ExpectNear(draw.lines()[2 * pieces - 1].position, {4, 0, 4});
    ExpectNear(draw.lines().back().position, {4, 0, 8});
  }

  // A local route is drawn where it lies in the world.
  draw.Clear();
  a.routeType = RouteType::Linear;
  a.useLocalSpace = true;
  a.transform().SetPosition({10, 0, 0});
  a.OnDrawDebug(draw);
  EXPECT_EQ(draw.lines()[0].position, glm::vec3(10, 0, 4));
}

}  // namespace
}  // namespace trigger_physics_test
