/*
 * Sets up a world in which a test can work out a body's motion by hand. SetUp ties the physics
 * step to the frame length that Steps passes, so frame counts turn directly into simulated time:
 * Steps(150) is 3 s. Tests build objects from the helpers, run a step so that the actions start,
 * call Fire and compare the results within a tolerance.
 */
#pragma once
// An engine with both physics worlds (without gravity, fixed step 0.02 s, one physics step per
// frame) and the tween system; helpers that build bodies, and a sound player that records calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TriggerSystem/Core/SoundCalls.h"
#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/math/vecmath.h"
#include "engine/physics/physics_world.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"
#include "support/sound_log.h"

namespace trigger_physics_test {

using namespace TriggerSystem;

using testing_support::SoundLog;

class PhysicsActionTest : public testing_support::EngineTest {
 protected:
  // Used for both the fixed step and the frame length; if the two differed, a frame could run no
  // physics step or several.
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineTest::SetUp();
    world = &engine->AddModule(std::make_unique<eng::PhysicsWorld>());
    world2d = &engine->AddModule(std::make_unique<eng::PhysicsWorld2D>());
    tweens = &engine->AddModule(std::make_unique<eng::TweenSystem>());
    world->SetGravity({0, 0, 0});
    world2d->SetGravity({0, 0});
    engine->time().fixedDeltaTime = kStep;
  }
  // n frames of exactly one physics step each.
  void Steps(int n) { Frames(n, kStep); }

  eng::Object& Make(const std::string& name, glm::vec3 position, eng::Transform* parent = nullptr) {
    eng::Object& o = engine->CreateObject(name, parent);
    // Relative to the parent when there is one: a child made at zero sits at its parent's
    // position.
    o.transform().SetLocalPosition(position);
    return o;
  }
  eng::Rigidbody& AddBody(eng::Object& o, bool kinematic = false) {
    auto* rb = o.AddComponent<eng::Rigidbody>();
    rb->SetKinematic(kinematic);
    return *rb;
  }
  eng::BoxCollider& AddBox(eng::Object& o, glm::vec3 size = glm::vec3(1)) {
    auto* c = o.AddComponent<eng::BoxCollider>();
    c->SetSize(size);
    return *c;
  }
  eng::SphereCollider& AddSphere(eng::Object& o, float radius = 0.5f) {
    auto* c = o.AddComponent<eng::SphereCollider>();
    c->SetRadius(radius);
    return *c;
  }

  // Calls the action directly, with no collision needed. A null cause stands for a firing that
  // nobody caused; `at` serves as the centre of an explosion.
  static void Fire(TriggerableBase& a, eng::Object* cause = nullptr, glm::vec3 at = glm::vec3(0)) {
    TriggerEventData data;
    data.triggeredBy = cause;
    data.triggerPosition = at;
    a.OnTriggered(data);
  }
  static void ExpectNear(glm::vec3 got, glm::vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
  }
  static void ExpectSameRotation(glm::quat got, glm::quat want, float degrees = 0.05f) {
    EXPECT_LT(eng::Angle(got, want), degrees) << "angle " << eng::Angle(got, want);
  }

  // Borrowed pointers: the engine owns the modules, and these are null until SetUp has run.
  eng::PhysicsWorld* world = nullptr;
  eng::PhysicsWorld2D* world2d = nullptr;
  eng::TweenSystem* tweens = nullptr;
};

}  // namespace trigger_physics_test
