// The player controller on the real physics world at the fixed step: speed ramps, turning,
// sideways movement and bounds, jumps, coyote time and the walk-off fall.
#include <gtest/gtest.h>

#include "GameManager/GameManager.h"
#include "Player/ButtonPlayerController.h"
#include "Player/JumpInfo.h"
#include "TriggerSystem/Actions/PhysicsTransformAction.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/math/vecmath.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/fixture.h"

using namespace eng;

namespace {

class ControllerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = &engine->AddModule(std::make_unique<Input>(*engine));
    engine->AddModule(std::make_unique<PhysicsWorld>());
    // A long floor, and a gap after z = 40 with a second floor that carries JumpInfo.
    Floor("Floor", {0, -0.5f, 10}, {20, 1, 60});
    Object& far = Floor("Far", {0, -0.5f, 70}, {20, 1, 20});
    far.AddComponent<JumpInfo>()->jumpForwardForce = 8;
    Object& gmo = engine->CreateObject("GM");
    gm = gmo.AddComponent<GameManager>();
    Object& p = engine->CreateObject("Player");
    // The player's origin is at its feet, as in the game's content.
    p.transform().SetPosition({0, 0.05f, 0});
    body = p.AddComponent<Rigidbody>();
    p.AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
    auto slippery = std::make_shared<PhysicsMaterial>();
    slippery->friction = 0;
    pc = p.AddComponent<ButtonPlayerController>();  // puts the material on the capsule
    pc->physicsMaterial = slippery;
    p.GetComponent<CapsuleCollider>()->SetMaterial(slippery);
    player = &p;
    Frames(30, 0.02f);  // settle on the floor (the manager's start-up puts it in Menu)
    SetState(GameState::Playing);
    Frames(2, 0.02f);
  }
  Object& Floor(const char* name, glm::vec3 pos, glm::vec3 size) {
    Object& f = engine->CreateObject(name);
    f.transform().SetPosition(pos);
    f.AddComponent<BoxCollider>()->SetSize(size);
    return f;
  }
  void SetState(GameState s) {
    const FieldInfo* f = Registry::Get().Of<GameManager>()->FindField("CurrentState");
    ASSERT_TRUE(f->set(gm, Value(static_cast<int>(s))));
  }
  void Key(eng::Key k, bool down) { input->KeyEvent(k, down); }
  // A key that goes down in the next frame's input poll and up in the one after.
  void Tap(eng::Key k) {
    int frame = 0;
    input->SetEventPump([this, k, frame]() mutable {
      input->KeyEvent(k, frame++ == 0);
      if (frame > 1) input->SetEventPump(nullptr);
    });
  }
  float Yaw() const { return QuatToEuler(player->transform().rotation()).y; }
  // A kinematic platform (3 x 4 m, top at y = 1) at z, moved once by `by` over `seconds`, with
  // the player put on it.
  Object& RidePlatform(float z, glm::vec3 by, float seconds, TriggerSystem::PhysicsTransformAction::EaseType ease) {
    Object& plat = engine->CreateObject("Platform");
    plat.transform().SetPosition({0, 0.75f, z});
    plat.AddComponent<Rigidbody>()->SetKinematic(true);
    plat.AddComponent<BoxCollider>()->SetSize({3, 0.5f, 4});
    auto* move = plat.AddComponent<TriggerSystem::PhysicsTransformAction>();
    move->actionType = TriggerSystem::PhysicsActionTypeNew::MoveBy;
    move->targetValue = by;
    move->duration = seconds;
    move->easeType = ease;
    move->startTriggered = true;
    pc->TeleportTo({0, 1.02f, z});
    return plat;
  }
  // Runs `seconds` at the physics step rate (one physics step per frame).
  void Run(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); }

  Input* input = nullptr;
  GameManager* gm = nullptr;
  Object* player = nullptr;
  Rigidbody* body = nullptr;
  ButtonPlayerController* pc = nullptr;
};

TEST_F(ControllerTest, ForwardRampsToTopSpeedAndReleaseStopsIt) {
  ASSERT_TRUE(pc->IsGrounded());
  // Keys are read in the frame, after that frame's physics step: the ramp starts one step later.
  Key(Key::Up, true);
  Run(1.02f);
  EXPECT_NEAR(pc->currentSpeed(), 5.f, 1e-4f);
  Run(1.0f);
  EXPECT_NEAR(pc->currentSpeed(), 10.f, 1e-4f);
  EXPECT_NEAR(body->velocity().z, 10.f, 0.1f);  // after the step's contact solving
  Key(Key::Up, false);
  Run(0.64f);
  EXPECT_NEAR(pc->currentSpeed(), 5.f, 0.2f);
  Run(0.64f);
  EXPECT_NEAR(pc->currentSpeed(), 0.f, 1e-4f);
}

TEST_F(ControllerTest, BackwardRampsToHalfSpeedAndTurnsAround) {
  Key(Key::Down, true);
  Run(2.5f);
  EXPECT_NEAR(pc->currentSpeed(), -5.f, 1e-4f);
  EXPECT_NEAR(Yaw(), 180.f, 1.f);
  Key(Key::Up, true);  // both: ramps forward, faces forward
  Run(1.5f);
  EXPECT_GT(pc->currentSpeed(), 0.f);
  float y = Yaw();
  EXPECT_TRUE(y < 1.f || y > 359.f) << y;
}

TEST_F(ControllerTest, LeftAndRightTogetherMoveLeftWithoutTurningAndBoundsClamp) {
  Key(Key::Left, true);
  Key(Key::Right, true);
  Run(0.1f);
  EXPECT_NEAR(body->velocity().x, -10.f, 0.1f);
  float y = Yaw();
  EXPECT_TRUE(y < 1.f || y > 359.f) << y;
  Key(Key::Left, false);
  Run(0.1f);  // Right alone now
  player->transform().SetPosition({3.4f, player->transform().position().y, 0});
  engine->Step(0.02f);
  EXPECT_NEAR(player->transform().position().x, 3.f, 1e-4f);
  EXPECT_NEAR(body->velocity().x, 0.f, 1e-4f);
  // The physics may leave the player a hair past the bound after each step while it stands
  // there: Left still steers it back inside.
  Key(Key::Right, false);
  Key(Key::Left, true);
  for (int i = 0; i < 10; ++i) {
    glm::vec3 p = player->transform().position();
    if (p.x > 2.999f) player->transform().SetPosition({3.001f, p.y, p.z});
    engine->Step(0.02f);
  }
  EXPECT_LT(player->transform().position().x, 2.5f);
}

TEST_F(ControllerTest, JumpCarriesTheGroundsForwardSpeedAndLandsAgain) {
  Key(Key::Up, true);
  Run(2.0f);
  Tap(Key::Space);
  engine->Step(0.02f);
  EXPECT_TRUE(pc->IsJumping());
  EXPECT_NEAR(body->velocity().z, 5.f, 0.1f);
  Run(1.5f);
  EXPECT_FALSE(pc->IsJumping());
  EXPECT_GE(pc->currentSpeed(), 5.f);  // ramps again from the jump's speed
  // On ground whose JumpInfo says 8, a jump carries forward at 8.
  pc->TeleportTo({0, 0.05f, 65});
  Run(0.5f);
  Key(Key::Up, false);
  Tap(Key::Space);
  engine->Step(0.02f);
  EXPECT_NEAR(body->velocity().z, 8.f, 0.1f);  // nothing held: a jump still carries forward
}

TEST_F(ControllerTest, CoyoteTimeThenTheWalkOffFallShowsTheJumpPose) {
  ASSERT_TRUE(pc->IsGrounded());
  // Over the gap, high up: the ground is gone from the next check on.
  pc->TeleportTo({0, 20, 50});
  Frames(9, 0.01f);
  EXPECT_TRUE(pc->IsGrounded());  // 0.09 s of grace
  Frames(2, 0.01f);
  EXPECT_FALSE(pc->IsGrounded());
  EXPECT_FALSE(pc->IsJumping());
  Frames(18, 0.01f);
  EXPECT_FALSE(pc->IsJumping());
  Frames(3, 0.01f);
  EXPECT_TRUE(pc->IsJumping());  // about 0.2 s after the grace ran out
}

TEST_F(ControllerTest, AJumpIsStillAllowedDuringTheGraceTime) {
  pc->TeleportTo({0, 20, 50});
  Frames(5, 0.01f);
  pc->Jump();
  EXPECT_TRUE(pc->IsJumping());
  EXPECT_NEAR(body->velocity().y, 10.f, 1e-3f);
}

TEST_F(ControllerTest, OutsidePlayingInputDoesNothingAndAJumpOnASwitchedOffBodyIsRefused) {
  SetState(GameState::Menu);
  Key(Key::Up, true);
  Run(1.0f);
  EXPECT_EQ(pc->currentSpeed(), 0.f);
  body->SetKinematic(true);
  pc->Jump();  // the on-screen jump button is wired in every state
  EXPECT_FALSE(pc->IsJumping());
  body->SetKinematic(false);
  SetState(GameState::Playing);
  Run(1.0f);
  EXPECT_GT(pc->currentSpeed(), 4.f);
}

// A kinematic platform driven by the physics transform action carries an idle player over the
// gap from z = 30 to the far floor (z = 62), drifting 1.5 m sideways on the way; at every frame
// rate the player's x and z keep their place on it.
class PlatformRideTest : public ControllerTest, public testing::WithParamInterface<int> {};

TEST_P(PlatformRideTest, AnIdlePlayerIsCarriedOverTheGap) {
  const float dt = 1.f / GetParam();
  Object& plat = RidePlatform(30, {1.5f, 0, 32}, 8, TriggerSystem::PhysicsTransformAction::EaseType::EaseInOut);
  float worst = 0;
  for (int i = 0; i < static_cast<int>(9 / dt); ++i) {
    engine->Step(dt);
    const glm::vec3 d = player->transform().position() - plat.transform().position();
    worst = std::max({worst, std::fabs(d.x), std::fabs(d.z)});
  }
  const glm::vec3 p = player->transform().position();
  EXPECT_NEAR(p.z, 62.f, 0.1f);
  EXPECT_NEAR(p.x, 1.5f, 0.1f);
  EXPECT_GT(p.y, 0.9f);           // on the platform above the far floor, not in the gap
  EXPECT_LT(worst, 0.2f);         // at most one physics step of the platform's top speed behind
  EXPECT_NEAR(glm::length(pc->carriedVelocity()), 0.f, 1e-3f);  // the platform has stopped
  EXPECT_FALSE(pc->IsJumping());
}

INSTANTIATE_TEST_SUITE_P(Fps, PlatformRideTest, testing::Values(30, 60, 90, 120));

// A jump from a moving platform keeps the platform's velocity; the next landing on still ground
// drops it.
TEST_F(ControllerTest, AJumpFromAMovingPlatformKeepsItsVelocity) {
  RidePlatform(10, {6, 0, 0}, 3, TriggerSystem::PhysicsTransformAction::EaseType::Linear);
  Run(1.0f);
  EXPECT_NEAR(pc->carriedVelocity().x, 2.f, 1e-3f);
  EXPECT_NEAR(body->velocity().x, 2.f, 0.1f);
  Tap(Key::Space);
  engine->Step(0.02f);
  ASSERT_TRUE(pc->IsJumping());
  EXPECT_NEAR(body->velocity().x, 2.f, 0.1f);
  EXPECT_NEAR(body->velocity().z, 5.f, 0.1f);  // the jump's own forward speed
  Run(0.3f);
  EXPECT_NEAR(body->velocity().x, 2.f, 0.1f);  // kept in the air
  Run(1.5f);
  EXPECT_FALSE(pc->IsJumping());
  EXPECT_EQ(pc->carriedVelocity(), glm::vec3(0));
}

}  // namespace
