// The example states and the demo driver on a character, and the demo scene in the app.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/StateMachine/StateMachineController.h"
#include "game/StateMachine/States/IdleState.h"
#include "game/StateMachine/States/JumpingState.h"
#include "game/StateMachine/States/MovingState.h"
#include "sm_test_support.h"

namespace {

namespace ex = sm::Examples;
using Journal = std::vector<std::string>;

// Plays the idle, moving and jumping states on a character through real engine frames, with keys
// held or released between them. A state reads the input, writes parameters such as IsMoving and
// Speed to the shared store, picks an animation and moves the character; the tests read all of
// these back after frames of a chosen length. Further tests put the demo driver beside a machine
// and check that its triggers arrive in time for the machine's transition check. The last one runs
// the whole program on the demo scene and searches its error output.
const char* kClip = R"({"type": "AnimationClip", "length": 1, "tracks": []})";
// The animator states share one clip without tracks, so tests tell them apart by name alone. The
// names have to match those the example states ask the animator to play.
const char* kController = R"({"type": "AnimatorController", "parameters": [{"name": "Speed", "kind": "Float"}],
  "states": [{"name": "Idle", "clip": "c.json"}, {"name": "IdleVariant1", "clip": "c.json"},
             {"name": "Walk", "clip": "c.json"}, {"name": "Run", "clip": "c.json"},
             {"name": "JumpStart", "clip": "c.json"}, {"name": "JumpMid", "clip": "c.json"},
             {"name": "JumpEnd", "clip": "c.json"}]})";

class ExampleStatesTest : public sm_test::StateMachineTest {
 protected:
  // A character with an animator (and, when asked, a capsule and a character mover) whose machine
  // lists the given states and starts in the first.
  sm::StateMachine& Character(std::vector<std::shared_ptr<sm::State>> states, bool mover = false) {
    // The controller refers to the clip by the name c.json, so both files are written before the
    // controller is loaded.
    WriteAsset("c.json", kClip);
    WriteAsset("ctrl.json", kController);
    eng::Object& o = engine->CreateObject("Character");
    if (mover) {
      auto* body = o.AddComponent<eng::Rigidbody>();
      // A kinematic body is not moved by gravity or forces, which leaves the position to the mover
      // and the states.
      body->SetKinematic(true);
      auto* capsule = o.AddComponent<eng::CapsuleCollider>();
      // Half the height of 1.8 is 0.9, so this centre puts the capsule's bottom at the object's
      // origin. Standing on ground at height 0 therefore means y = 0.
      capsule->SetCenter({0, 0.9f, 0});
      capsule->SetRadius(0.3f);
      capsule->SetHeight(1.8f);
      o.AddComponent<eng::CharacterMover>();
    }
    animator = o.AddComponent<eng::Animator>();
    animator->controller = engine->assets().Load<eng::AnimatorController>("ctrl.json");
    // Run by hand once the controller is assigned, so that the animator has its states before the
    // machine enters its first one.
    animator->OnCreate();
    auto* m = o.AddComponent<sm::StateMachine>();
    m->States = states;
    // The list must not be empty, since its first entry is taken without a check. No transitions
    // are set, so the machine stays in this state until a test moves it.
    m->InitialState = states.front();
    return *m;
  }
  // A key stays down over the following frames until the same call is made with false.
  void Hold(eng::Key k, bool down = true) { input->KeyEvent(k, down); }
  std::string Playing() const { return animator->currentStateName(); }

  // Set by Character(), so Playing() may be called only after it.
  eng::Animator* animator = nullptr;
};

TEST_F(ExampleStatesTest, AJumpAtFiftyFramesPerSecondLandsOnItsTwentyFifthFrame) {
  auto jump = std::make_shared<ex::JumpingState>();
  auto& m = Character({jump});
  Store().SetTrigger("Jump");
  // A machine enters its initial state and updates it in the same frame. A frame of length 0
  // separates the two, so the count below starts at exactly zero.
  Frames(1, 0.f);  // enters the jump without advancing it
  EXPECT_FALSE(Store().GetTrigger("Jump")) << "consumed on entry";
  EXPECT_TRUE(Store().GetBool("IsJumping"));
  EXPECT_FALSE(Store().GetBool("IsGrounded"));
  Hold(eng::Key::Right);
  // Twenty-four frames of 0.02 s make 0.48 s, just short of landing; the twenty-fifth completes
  // 0.5 s and brings the progress to 1.
  for (int frame = 1; frame <= 24; ++frame) {
    Frames(1, 0.02f);
    ASSERT_FALSE(Store().GetBool("IsGrounded")) << "frame " << frame;
  }
  EXPECT_GT(m.transform().position().y, 0.f);
  Frames(1, 0.02f);
  EXPECT_FLOAT_EQ(jump->JumpProgressBar(), 1.f);
  EXPECT_TRUE(Store().GetBool("IsGrounded"));
  EXPECT_TRUE(Store().GetBool("IsMoving")) << "from the input held on landing";
  // Without a character mover the chase draws x back toward the take-off point.
  EXPECT_GT(m.transform().position().x, 0.1f) << "steered in the air";
  EXPECT_LT(m.transform().position().x, 2 * 0.02f * 25);
  // The idle state is not in the machine's list, which a direct transition allows. Leaving the
  // jump must lower its flag and reset its progress, so that the same state object can be entered
  // again.
  m.TransitionToState(std::make_shared<ex::IdleState>());
  EXPECT_FALSE(Store().GetBool("IsJumping"));
  EXPECT_EQ(jump->JumpProgressBar(), 0.f);
}

TEST_F(ExampleStatesTest, JumpAnimationsChangeAtThirtyAndSeventyPerCent) {
  auto jump = std::make_shared<ex::JumpingState>();
  jump->JumpDuration = 1;
  Character({jump});
  Frames(1, 0.f);
  Journal seen;
  for (int i = 0; i < 8; ++i) {
    Frames(1, 0.1f);
    seen.push_back(Playing());
  }
  // With a duration of 1 the samples fall at progress 0.1 to 0.8. The third, at 0.3, is already
  // JumpMid and the seventh, at 0.7, is already JumpEnd, so reaching a threshold is enough to
  // change.
  EXPECT_EQ(seen, (Journal{"JumpStart", "JumpStart", "JumpMid", "JumpMid", "JumpMid", "JumpMid", "JumpEnd",
                           "JumpEnd"}));
  EXPECT_EQ(Errors(), 0);
}

TEST_F(ExampleStatesTest, AZeroDurationJumpLandsAtOnce) {
  auto jump = std::make_shared<ex::JumpingState>();
  jump->JumpDuration = 0;
  auto& m = Character({jump});
  // No time passes in either frame, so progress computed as time over duration would be 0/0. The
  // finite height checked below shows that no NaN reaches the transform.
  Frames(2, 0.f);
  EXPECT_TRUE(Store().GetBool("IsGrounded"));
  EXPECT_TRUE(std::isfinite(m.transform().position().y));
}

TEST_F(ExampleStatesTest, SprintingRunsTowardSevenAndAHalfAndStopsAtOnceWhenReleased) {
  auto move = std::make_shared<ex::MovingState>();
  auto& m = Character({move});
  Frames(1);
  EXPECT_TRUE(log->Contains("character mover")) << "warned at initialisation";
  Hold(eng::Key::Up);
  Hold(eng::Key::LeftShift);
  Frames(1);
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1) << "and only then";
  bool ranAboveThreshold = false;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    // The choice of animation is checked in every frame on the way up: Walk up to and including 3,
    // Run above it.
    if (move->CurrentSpeed() > 3.f) {
      ASSERT_EQ(Playing(), "Run") << "at speed " << move->CurrentSpeed();
      ranAboveThreshold = true;
    } else {
      ASSERT_EQ(Playing(), "Walk");
    }
  }
  // Without this the loop would also pass if the speed never left the walking range.
  EXPECT_TRUE(ranAboveThreshold);
  EXPECT_NEAR(move->CurrentSpeed(), 7.5f, 0.05f);
  EXPECT_TRUE(Store().GetBool("IsSprinting"));
  EXPECT_TRUE(Store().GetBool("IsMoving"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), move->CurrentSpeed());
  EXPECT_GT(m.transform().position().z, 5.f) << "moved directly without a character mover";
  EXPECT_NEAR(m.transform().forward().z, 1.f, 1e-3f);

  // Shift is still held; letting go of the direction alone ends the movement.
  Hold(eng::Key::Up, false);
  glm::vec3 stoppedAt = m.transform().position();
  float before = move->CurrentSpeed();
  Frames(1, 0.05f);
  // The position stops at once while the speed fades, so 7.5 would read 3.75 after this frame with
  // the character already standing still. A nonzero speed therefore does not prove movement.
  EXPECT_EQ(m.transform().position(), stoppedAt);
  EXPECT_FLOAT_EQ(move->CurrentSpeed(), before * 0.5f);
  EXPECT_FLOAT_EQ(Store().GetFloat("Speed"), before * 0.5f);
  EXPECT_FALSE(Store().GetBool("IsMoving"));
  m.TransitionToState(std::make_shared<ex::IdleState>());
  // No frame runs after the transition, so the change of state itself has to zero both values.
  EXPECT_EQ(Store().GetFloat("Speed"), 0.f);
  EXPECT_EQ(move->CurrentSpeed(), 0.f);
}

TEST_F(ExampleStatesTest, IdleWritesTheInputAndPlaysVariantsOnlyWhenItHasSome) {
  auto idle = std::make_shared<ex::IdleState>();
  // Equal bounds make the random wait a fixed 0.1 s.
  idle->IdleTimeRange = {0.1f, 0.1f};
  idle->RandomIdleAnimations = {};
  Character({idle});
  Frames(1);
  EXPECT_EQ(Playing(), "Idle");
  for (int i = 0; i < 30; ++i) Frames(1, 0.05f);
  EXPECT_FALSE(log->Contains("Playing random idle animation"));
  const eng::FieldInfo* next = eng::Registry::Get().Of<ex::IdleState>()->FindField("nextIdleActionTime");
  ASSERT_TRUE(next);
  // Thirty frames of 0.05 s bring the state to about 1.5 s. A time drawn just once would still be
  // near 0.1, so a value above 1.4 shows redrawing even with an empty animation list.
  EXPECT_GT(std::get<float>(next->get(idle.get())), 1.4f) << "new wait times are still drawn";

  idle->RandomIdleAnimations = {"IdleVariant1"};
  // Three frames make 0.15 s, longer than the 0.1 s wait, so a variant is due within them.
  Frames(3, 0.05f);
  EXPECT_TRUE(log->Contains("Playing random idle animation: IdleVariant1"));
  EXPECT_EQ(Playing(), "IdleVariant1");

  Hold(eng::Key::Right);
  Hold(eng::Key::Up);
  Frames(1);
  EXPECT_TRUE(Store().GetBool("IsMoving"));
  // Two keys give the input (1, 1), whose length is written without being normalised or capped at
  // 1.
  EXPECT_FLOAT_EQ(Store().GetFloat("Speed"), std::sqrt(2.f));
}

TEST_F(ExampleStatesTest, TheCharacterMoverStopsAtWallsAndStandsOnTheGround) {
  RemakeWithPhysics();
  eng::Object& ground = engine->CreateObject("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  // A box of height 1 centred at y = -0.5 has its top at 0.
  ground.AddComponent<eng::BoxCollider>()->SetSize({20, 1, 20});
  eng::Object& wall = engine->CreateObject("Wall");
  wall.transform().SetPosition({0, 1, 3});
  wall.AddComponent<eng::BoxCollider>()->SetSize({10, 2, 1});
  auto move = std::make_shared<ex::MovingState>();
  auto& m = Character({move}, true);
  auto* mover = m.object().GetComponent<eng::CharacterMover>();
  m.transform().SetPosition({0, 0.5f, 0});
  // From y = 0.5 this move would end at -0.5, half a unit inside the ground.
  mover->Move({0, -1, 0});
  EXPECT_NEAR(m.transform().position().y, 0.f, 0.05f) << "pushed out of the ground";
  EXPECT_TRUE(mover->isGrounded());
  Hold(eng::Key::Up);
  Frames(120);
  // The wall is centred at z = 3 and is 1 deep, so its near face is at 2.5. The capsule's radius
  // of 0.3 then stops the centre at 2.2.
  EXPECT_NEAR(m.transform().position().z, 3 - 0.5f - 0.3f, 0.06f) << "stopped by the wall";
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_FALSE(log->Contains("character mover"));
  mover->Move({0, 5, 0});
  EXPECT_FALSE(mover->isGrounded());
  // A NaN displacement must not reach the transform, where it would spoil every later position.
  mover->Move({std::nanf(""), 0, 0});
  EXPECT_TRUE(std::isfinite(m.transform().position().x));
}

// Adds nothing to the fixture; it gives the driver's tests a suite name of their own.
class ControllerTest : public ExampleStatesTest {};

TEST_F(ControllerTest, WithoutAMachineItReportsOnceAndIgnoresInput) {
  engine->CreateObject("Driver").AddComponent<sm::StateMachineController>();
  Frames(1);
  PressNextFrame(eng::Key::Space);
  Frames(3);
  EXPECT_EQ(Errors(), 1);
  EXPECT_TRUE(log->Contains("StateMachine component not found!"));
  // Not even the names of the triggers were created, so the driver does no work at all without a
  // machine.
  EXPECT_TRUE(Store().GetTriggerParameterNames().empty());
}

TEST_F(ControllerTest, SpaceAndClickInOneFrameFireJumpThenAttackBeforeTheMachineChecks) {
  auto idle = std::make_shared<ex::IdleState>();
  auto jump = std::make_shared<ex::JumpingState>();
  eng::Object& o = engine->CreateObject("Character");
  o.AddComponent<sm::StateMachineController>();  // before the machine: acts in the same frame
  auto* m = o.AddComponent<sm::StateMachine>();
  m->States = {idle, jump};
  m->InitialState = idle;
  m->Transitions = {sm_test::Transition(idle, jump, {sm_test::TriggerIs("Jump")})};
  Frames(1);
  bool sent = false;
  input->SetEventPump([&] {
    // The pump may be called again in later frames; the flag keeps the press from being sent
    // twice.
    if (sent) return;
    input->KeyEvent(eng::Key::Space, true);
    input->PointerDown(eng::kMousePointer, {10, 10});
    sent = true;
  });
  Frames(1);
  EXPECT_EQ(m->CurrentState(), jump.get());
  // The store keeps a trigger's name, in order of first firing, after the trigger itself has been
  // consumed or cleared. That makes the firing order visible once the frame is over.
  EXPECT_EQ(Store().GetTriggerParameterNames(), (std::vector<std::string>{"Jump", "Attack"}));
  EXPECT_FALSE(Store().GetTrigger("Attack")) << "cleared at the end of the frame";
}

TEST_F(ControllerTest, DebuggingActions) {
  auto idle = std::make_shared<ex::IdleState>();
  // States built in code are named by hand here, since the driver's list and its forced change
  // both go by name.
  idle->SetIdentity(nullptr, "IdleState");
  auto jump = std::make_shared<ex::JumpingState>();
  jump->SetIdentity(nullptr, "JumpingState");
  eng::Object& o = engine->CreateObject("Character");
  auto* c = o.AddComponent<sm::StateMachineController>();
  auto* m = o.AddComponent<sm::StateMachine>();
  m->States = {idle, nullptr, jump};
  m->InitialState = idle;
  Frames(1);
  EXPECT_EQ(c->GetStateNames(), (std::vector<std::string>{"IdleState", "JumpingState"}));
  c->ForceStateChange("JumpingState");
  EXPECT_EQ(m->CurrentState(), jump.get());

  c->StartMoving();
  EXPECT_TRUE(Store().GetBool("IsMoving"));
  EXPECT_EQ(Store().GetFloat("Speed"), 5.f);
  log->Clear();
  c->SetBoolParameter("IsSprinting", true);
  c->SetFloatParameter("Speed", 2.5f);
  c->SetIntParameter("Lives", 3);
  c->FireTrigger("Attack");
  EXPECT_TRUE(log->Contains("Set IsSprinting = True"));
  EXPECT_TRUE(log->Contains("Set Speed = 2.5"));
  EXPECT_TRUE(log->Contains("Set Lives = 3"));
  EXPECT_TRUE(log->Contains("Fired trigger: Attack"));
  EXPECT_EQ(c->GetIntParameters(), (std::vector<std::string>{"Lives"}));

  // Resetting is not the same as zeroing: IsGrounded goes to true while the other flags go to
  // false. Triggers are lowered but their names stay known, as the last check shows.
  c->ResetAllParameters();
  EXPECT_TRUE(log->Contains("All parameters have been reset"));
  EXPECT_TRUE(Store().GetBool("IsGrounded"));
  for (const char* b : {"IsMoving", "IsJumping", "IsSprinting"}) EXPECT_FALSE(Store().GetBool(b)) << b;
  EXPECT_EQ(Store().GetFloat("Speed"), 0.f);
  EXPECT_EQ(Store().activeTriggerCount(), 0u);
  EXPECT_EQ(c->GetTriggerParameters(), (std::vector<std::string>{"Attack"}));
}

// The shipped demo: the character walks, sprints, jumps and idles under the demo script, and the
// shipped assets pass validation.
TEST(StateMachineDemoApp, RunsHeadlessUnderItsInputScriptWithoutErrors) {
  testing_support::TempDir dir;
  std::string script = testing_support::RepoAssets() + "/statemachine/demo_input.txt";
  std::string out = (dir.path() / "out.json").string();
  // The program runs as a separate process, so its log can be judged only through the captured
  // error output.
  auto r = testing_support::RunTraproad("--headless --scene state_machine_demo --seconds 8 --data-dir " + dir.str() +
                                        " --input " + script + " --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;
  // The lines may appear in any order; the loop proves that each state was reached, not when.
  for (const char* line : {"Entering Moving State", "Starting Jump", "Jump Completed", "Entering Idle State",
                           "[StateMachine] Entering State: JumpingState"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  auto v = testing_support::RunTraproad("--validate");
  EXPECT_EQ(v.status, 0) << v.err;
}

}  // namespace
