// Cameras, particle systems, trails and debug drawing (no GPU needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Cameras come from one helper here, and time passes through Frames, so the tests read component
// state after a known number of seconds.
class ScenePartsTest : public testing_support::EngineTest {
 protected:
  Camera* MakeCamera(const std::string& name, bool main = true) {
    Object& o = engine->CreateObject(name);
    // The object is inactive while the camera is added, so `main` already has its final value when
    // the camera first goes live. Otherwise a side camera could be taken for a main one, or the
    // other way round.
    o.SetActive(false);
    auto* c = o.AddComponent<Camera>();
    c->main = main;
    o.SetActive(true);
    return c;
  }
};

// What the renderer draws is the list of live mesh renderers: objects hidden and shown again, in
// any order (the last one in the list among them), are all in it again, once each.
TEST_F(ScenePartsTest, RenderersHiddenAndShownAgainAreAllDrawnAgain) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {3, 0, 1, 2}};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << order[3]);
    MakeEngine();
    std::vector<Object*> parts;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 4; ++i) {
      parts.push_back(&engine->CreateObject("Part" + std::to_string(i)));
      renderers.push_back(parts.back()->AddComponent<MeshRenderer>());
    }
    // Counts list entries, not distinct renderers: one lost entry gives 3 and one doubled entry
    // gives 5.
    auto drawn = [&] {
      int n = 0;
      for (MeshRenderer* r : renderers)
        n += static_cast<int>(
            std::count(LiveList<MeshRenderer>::All().begin(), LiveList<MeshRenderer>::All().end(), r));
      return n;
    };
    ASSERT_EQ(drawn(), 4);
    for (int i : order) parts[static_cast<size_t>(i)]->SetActive(false);
    EXPECT_EQ(drawn(), 0);
    for (int i : order) parts[static_cast<size_t>(i)]->SetActive(true);
    EXPECT_EQ(drawn(), 4);
  }
}

TEST_F(ScenePartsTest, WorldToScreenPutsRightOnTheRightAndUpAtTheTop) {
  Screen::SetSize(540, 960);
  Camera* cam = MakeCamera("Cam");
  cam->transform().SetPosition({0, 0, -10});
  struct Case {
    glm::vec3 world;
    int side;    // -1 left half, 0 centre, 1 right half
    int height;  // -1 bottom half, 0 middle, 1 top half
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 0}, {{2, 0, 0}, 1, 0}, {{-2, 0, 0}, -1, 0}, {{0, 2, 0}, 0, 1}, {{0, -2, 0}, 0, -1},
  };
  for (const Case& c : cases) {
    glm::vec3 s = cam->WorldToScreenPoint(c.world);
    // z is the depth along the view axis, not the straight distance: (2, 0, 0) also gives 10,
    // though it is about 10.2 from the camera.
    EXPECT_NEAR(s.z, 10, 1e-4f);
    // Anything within a thousandth of a pixel of the centre counts as 0, so rounding does not push
    // a centred point to one side.
    auto sign = [](float v) { return std::fabs(v) < 1e-3f ? 0 : (v > 0 ? 1 : -1); };
    EXPECT_EQ(sign(s.x - 270), c.side) << c.world.x << "," << c.world.y;
    // Screen y grows upwards from the bottom edge, so the point at world y = 2 must land above
    // 480, half of 960.
    EXPECT_EQ(sign(s.y - 480), c.height) << c.world.x << "," << c.world.y;
  }
  // Turned to look down the +x axis, +z is on the left.
  cam->transform().SetPosition({-10, 0, 0});
  cam->transform().SetEulerAngles({0, 90, 0});
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, 2}).x, 270);
}

TEST_F(ScenePartsTest, ScreenPointToRayGoesBackThroughTheWorldPoint) {
  Screen::SetSize(540, 960);
  Camera* cam = MakeCamera("Cam");
  for (bool ortho : {false, true}) {
    cam->SetOrthographic(ortho);
    cam->transform().SetPosition({1, 5, -10});
    cam->transform().SetEulerAngles({15, 10, 0});
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(2, 1, 5), glm::vec3(-3, 0, 20)}) {
      glm::vec3 s = cam->WorldToScreenPoint(p);
      Ray r = cam->ScreenPointToRay({s.x, s.y});
      glm::vec3 toP = p - r.origin;
      // Taking away the part of toP that lies along the ray leaves the part across it, whose
      // length is the distance from p to the ray's line. For direction (0, 0, 1) and toP (0.3, 0,
      // 5) that is 0.3. This holds wherever on the line the ray starts, but needs a direction of
      // unit length, checked below.
      glm::vec3 off = toP - r.direction * glm::dot(toP, r.direction);
      EXPECT_LT(glm::length(off), 1e-2f) << "ortho " << ortho;
      EXPECT_NEAR(glm::length(r.direction), 1, 1e-5f);
    }
  }
}

TEST_F(ScenePartsTest, CameraSettersKeepValuesUsable) {
  Camera* cam = MakeCamera("Cam");
  cam->SetFieldOfView(500);
  EXPECT_EQ(cam->fieldOfView(), 179);
  // NaN compares false with both limits, so it needs care of its own; the angle stays at 179.
  cam->SetFieldOfView(NAN);
  EXPECT_EQ(cam->fieldOfView(), 179);
  cam->SetFieldOfView(-5);
  EXPECT_EQ(cam->fieldOfView(), 1);
  cam->SetOrthographicSize(-1);
  EXPECT_GT(cam->orthographicSize(), 0);
  cam->SetClipPlanes(10, 5);  // refused
  EXPECT_LT(cam->nearClipPlane(), cam->farClipPlane());
  // A zero argument must not become a divisor that puts an infinity or NaN in the matrix.
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(cam->ProjectionMatrix(0)[k][j]));
}

TEST_F(ScenePartsTest, MainCameraSlotPassesOnWhenTheMainCameraIsDisabled) {
  Camera* a = MakeCamera("A");
  EXPECT_EQ(Camera::Main(), a);
  Camera* side = MakeCamera("Side", false);
  EXPECT_EQ(Camera::Main(), a);
  Camera* b = MakeCamera("B");
  EXPECT_EQ(Camera::Main(), b);  // the newest main camera
  b->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), a);
  a->object().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);  // a non-main camera never takes the slot
  b->SetEnabled(true);
  EXPECT_EQ(Camera::Main(), b);
  // A is still inactive, so destroying B leaves no main camera, and the slot must not keep
  // pointing at the destroyed one.
  engine->DestroyImmediate(&b->object());
  EXPECT_EQ(Camera::Main(), nullptr);
  (void)side;
}

// On an active object the system comes back already playing; a test that needs its settings in
// force from the first moment stops it and calls Play again.
ParticleSystem* MakeSystem(Object& o) {
  auto* p = o.AddComponent<ParticleSystem>();
  return p;
}

TEST_F(ScenePartsTest, ParticlesEmitAtTheirRateAndDieAtTheirLifetime) {
  Object& o = engine->CreateObject("Fx");
  auto* p = MakeSystem(o);
  ASSERT_TRUE(p->isEmitting());  // plays on awake
  p->emissionRate = 20;
  p->startLifetime = 0.5f;
  Frames(10, 0.05f);  // 0.5 s: about 10 particles, none older than their lifetime
  EXPECT_NEAR(p->particleCount(), 10, 1);
  for (auto& q : p->particles()) EXPECT_LT(q.age, q.lifetime);
  p->Stop();
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->isPlaying());  // particles still out
  // 0.55 s is longer than the 0.5 s lifetime, so even a particle emitted just before Stop has
  // expired.
  Frames(11, 0.05f);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(ScenePartsTest, StopAndClearReachChildSystemsOnlyWhenAsked) {
  Object& root = engine->CreateObject("Root");
  Object& child = engine->CreateObject("Child", &root.transform());
  auto* a = MakeSystem(root);
  auto* b = MakeSystem(child);
  a->Emit(5);
  b->Emit(7);
  a->Stop(false, ParticleStop::StopEmittingAndClear);
  EXPECT_EQ(a->particleCount(), 0);
  EXPECT_FALSE(a->isEmitting());
  EXPECT_EQ(b->particleCount(), 7);
  EXPECT_TRUE(b->isEmitting());
  a->Play();
  // Without arguments Clear also reaches the children: B drops from 7 to 0, although the Stop
  // above, given false, left it alone.
  a->Clear();
  EXPECT_EQ(b->particleCount(), 0);
  EXPECT_TRUE(a->isEmitting());  // clearing does not stop
  // B needs particles again, or the count after the next Stop would be 0 whether or not it reached
  // the child.
  b->Emit(3);
  a->Stop(true, ParticleStop::StopEmittingAndClear);
  EXPECT_FALSE(b->isEmitting());
  EXPECT_EQ(b->particleCount(), 0);
}

TEST_F(ScenePartsTest, ParticleLimitsHoldForAnyValues) {
  Object& o = engine->CreateObject("Fx");
  auto* p = MakeSystem(o);
  p->maxParticles = 3;
  p->Emit(100);
  EXPECT_EQ(p->particleCount(), 3);
  // A negative limit lets nothing new in, but does not remove the three already out.
  p->maxParticles = -5;
  p->Emit(1);
  EXPECT_EQ(p->particleCount(), 3);
  p->Clear();
  p->maxParticles = 50;
  // One second at this rate asks for far more particles than an int can hold, so the limit has to
  // apply before the number is used as a count.
  p->emissionRate = 1e30f;
  p->startLifetime = NAN;
  p->startSpeed = INFINITY;
  p->Simulate(1);
  EXPECT_EQ(p->particleCount(), 50);
  p->Simulate(NAN);
  p->Simulate(-1);
  for (auto& q : p->particles()) EXPECT_TRUE(std::isfinite(q.position.x));
}

TEST_F(ScenePartsTest, ANonLoopingSystemStopsEmittingAfterItsDurationAndBurstsOnPlay) {
  Object& o = engine->CreateObject("Fx");
  auto* p = MakeSystem(o);
  // Ends the play begun on awake, so that Play starts afresh with the settings below. With a rate
  // of 0, the four particles can only come from the burst.
  p->Stop(true, ParticleStop::StopEmittingAndClear);
  p->looping = false;
  p->duration = 0.2f;
  p->emissionRate = 0;
  p->burst = 4;
  p->Play();
  EXPECT_EQ(p->particleCount(), 4);
  // 0.25 s, just past the duration of 0.2 s.
  Frames(5, 0.05f);
  EXPECT_FALSE(p->isEmitting());
}

TEST_F(ScenePartsTest, TrailRecordsMovementForItsTimeAndClears) {
  Object& o = engine->CreateObject("Runner");
  auto* t = o.AddComponent<TrailRenderer>();
  t->time = 0.25f;
  t->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    o.transform().SetPosition({0, 0, 0.2f * static_cast<float>(i)});
    Frames(1, 0.05f);
  }
  // Moved 1.8 in steps of 0.2: points about every 0.6 (every third frame), kept for 0.25 s.
  ASSERT_GE(t->positionCount(), 1);
  // Points at z = 0, 0.6, 1.2 and 1.8 are about 0.45, 0.3, 0.15 and 0 s old at the end, so about
  // two remain; the bounds allow one either way.
  EXPECT_LE(t->positionCount(), 3);
  for (size_t i = 1; i < t->points().size(); ++i)
    EXPECT_GE(glm::distance(t->points()[i].position, t->points()[i - 1].position), 0.5f - 1e-5f);
  t->Clear();
  EXPECT_EQ(t->positionCount(), 0);
  o.transform().SetPosition({0, 0, 10});
  Frames(10, 0.05f);  // standing still: the one point ages out
  EXPECT_EQ(t->positionCount(), 0);
}

class Gizmo : public Component, public DebugDrawable {
 public:
  void OnDrawDebug(DebugDraw& d) override {
    // Sets the current colour, which WireSphere uses because it is given none; the two shapes
    // after it bring their own.
    d.SetColor({0, 1, 0, 1});
    d.WireSphere(transform().position(), 2);
    d.Line({0, 0, 0}, {1, 0, 0}, {1, 0, 1, 1});
    d.Sphere({0, 1, 0}, 0.2f, {1, 0.92f, 0.016f, 1});
  }
};

TEST_F(ScenePartsTest, DebugDrawingComesFromEnabledDrawablesOnActiveObjects) {
  Object& a = engine->CreateObject("A");
  a.transform().SetPosition({3, 0, 0});
  a.AddComponent<Gizmo>();
  Object& off = engine->CreateObject("Off");
  off.AddComponent<Gizmo>()->SetEnabled(false);
  Object& hidden = engine->CreateObject("Hidden");
  hidden.AddComponent<Gizmo>();
  hidden.SetActive(false);

  DebugDraw d;
  CollectDebugDrawing(*engine, d);
  ASSERT_EQ(d.spheres().size(), 1u);
  EXPECT_EQ(d.spheres()[0].radius, 0.2f);
  // Three circles of 24 segments and one line, two end points each.
  ASSERT_EQ(d.lines().size(), (3u * 24u + 1u) * 2u);
  // The wire sphere is drawn before the line, so its 144 end points come first, each 2 from A's
  // position; the line's two follow.
  for (size_t i = 0; i < 3 * 24 * 2; ++i) {
    EXPECT_NEAR(glm::distance(d.lines()[i].position, glm::vec3(3, 0, 0)), 2, 1e-4f);
    EXPECT_EQ(d.lines()[i].color, (Color{0, 1, 0, 1}));
  }
  EXPECT_EQ(d.lines().back().color, (Color{1, 0, 1, 1}));
  EXPECT_EQ(d.color, (Color{1, 1, 1, 1}));  // each drawable's colour changes stay its own
  // A shape with a NaN or infinite value is dropped whole, so the count stays at 146.
  d.Line({NAN, 0, 0}, {0, 0, 0});
  d.WireSphere({0, 0, 0}, INFINITY);
  EXPECT_EQ(d.lines().size(), (3u * 24u + 1u) * 2u);
  d.Clear();
  EXPECT_TRUE(d.lines().empty());
  EXPECT_EQ(DebugDraw::Active(), nullptr);  // no renderer: nothing to draw into
}

TEST_F(ScenePartsTest, EnvironmentDefaultsUntilOneIsInTheScene) {
  EXPECT_TRUE(Environment::Current().fog);
  Object& o = engine->CreateObject("Env");
  auto* e = o.AddComponent<Environment>();
  e->fog = false;
  EXPECT_FALSE(Environment::Current().fog);
  // The component still holds fog = false, but on an inactive object it no longer counts and the
  // defaults return.
  o.SetActive(false);
  EXPECT_TRUE(Environment::Current().fog);
}

}  // namespace
