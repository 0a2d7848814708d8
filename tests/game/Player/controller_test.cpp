// The player controller on the real physics world at the fixed step: speed ramps, turning,
// sideways movement and bounds, jumps, coyote time and the walk-off fall.
#include <gtest/gtest.h>

#include "GameManager/GameManager.h"
#include "Player/ButtonPlayerController.h"
#include "Player/JumpInfo.h"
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

}  // namespace
