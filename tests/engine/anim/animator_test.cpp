// The animator: parameter-driven transitions, triggers consumed once, cross-fades, playing by
// name, and clips moving child transforms.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Plays a small rig through a controller with three states and checks the state name and the
// resulting transforms after each Advance. Idle and Walk loop and move the child Arm, with a bool
// parameter switching between them, while Open plays once, scales the rig itself and is entered
// from any state by a trigger. Tests set parameters first and then advance by chosen amounts,
// because transitions are taken during Advance. The expected values follow from linear
// interpolation between the keys.
class AnimatorTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("idle.json", R"({"type": "AnimationClip", "length": 1, "loop": true,
        "tracks": [{"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0]]}]})");
    // Each key is a time followed by x, y and z. The arm rises to y 2 at 0.5 s and sinks back by 1
    // s, while its rotation about x runs from 0 to 90 degrees.
    WriteAsset("walk.json", R"({"type": "AnimationClip", "length": 1, "loop": true,
        "tracks": [{"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 0, 2, 0], [1, 0, 0, 0]]},
                   {"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 90, 0, 0]]}]})");
    // The empty path addresses the object that carries the Animator, not a child.
    WriteAsset("open.json", R"({"type": "AnimationClip", "length": 0.5, "loop": false,
        "tracks": [{"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.5, 2, 2, 2]]}]})");
    WriteAsset("ctl.json", R"({"type": "AnimatorController",
        "parameters": [{"name": "IsWalking", "kind": "Bool"}, {"name": "Open", "kind": "Trigger"},
                       {"name": "Speed", "kind": "Float"}],
        "states": [{"name": "Idle", "clip": "idle.json"}, {"name": "Walk", "clip": "walk.json"},
                   {"name": "Open", "clip": "open.json"}],
        "transitions": [
          {"from": "Idle", "to": "Walk", "duration": 0, "conditions": [{"parameter": "IsWalking", "mode": "If"}]},
          {"from": "Walk", "to": "Idle", "duration": 0.2, "conditions": [{"parameter": "IsWalking", "mode": "IfNot"}]},
          {"from": "Any", "to": "Open", "duration": 0, "conditions": [{"parameter": "Open", "mode": "If"}]},
          {"from": "Open", "to": "Idle", "duration": 0, "exitTime": 1}]})");
    WriteAsset("rig.json", R"({"name": "Rig", "components": [{"type": "Animator", "controller": "ctl.json"}],
        "children": [{"name": "Arm"}]})");
    rig = Instantiate(*engine, *engine->assets().Load<Template>("rig.json"));
    ASSERT_TRUE(rig);
    anim = rig->GetComponent<Animator>();
    arm = rig->transform().Find("Arm");
  }
  Object* rig = nullptr;
  Animator* anim = nullptr;
  Transform* arm = nullptr;
};

TEST_F(AnimatorTest, BoolDrivesStatesAndClipsMoveChildren) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->SetBool("IsWalking", true);
  // The transition has no duration, so the same call enters Walk and plays 0.25 s of it: y is
  // halfway to 2, and the angle is a quarter of 90.
  anim->Advance(0.25f);
  EXPECT_EQ(anim->currentStateName(), "Walk");
  EXPECT_NEAR(arm->localPosition().y, 1.f, 1e-5f);
  EXPECT_NEAR(arm->localEulerAngles().x, 22.5f, 1e-3f);
  anim->SetBool("IsWalking", false);
  anim->Advance(0.1f);  // half-way through a 0.2 s fade from walk (y = 1.4 at 0.35 s) to idle (0)
  // The target state is reported as current from the start of the fade, while Walk keeps playing
  // underneath and contributes its share.
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_TRUE(anim->inTransition());
  EXPECT_NEAR(arm->localPosition().y, 0.7f, 1e-4f);
  anim->Advance(0.1f);
  EXPECT_FALSE(anim->inTransition());
  EXPECT_NEAR(arm->localPosition().y, 0.f, 1e-5f);
}

TEST_F(AnimatorTest, TriggerFiresOnceAndExitTimeReturns) {
  anim->SetTrigger("Open");
  anim->Advance(0.25f);
  EXPECT_EQ(anim->currentStateName(), "Open");
  EXPECT_NEAR(rig->transform().localScale().x, 1.5f, 1e-5f);
  anim->Advance(0.3f);  // not looping: held at the end
  EXPECT_NEAR(rig->transform().localScale().x, 2.f, 1e-5f);
  // exitTime counts clip lengths, not seconds: only about 0.56 s have passed, yet that is beyond
  // one length of the 0.5 s clip.
  anim->Advance(0.01f);  // exit time reached
  EXPECT_EQ(anim->currentStateName(), "Idle");
  // A trigger still set would take the Any transition to Open again here.
  anim->Advance(0.1f);
  EXPECT_EQ(anim->currentStateName(), "Idle");  // the trigger was consumed
}

TEST_F(AnimatorTest, PlayByNameContinuesTheCurrentStateAndUnknownNamesWarn) {
  anim->SetBool("IsWalking", true);  // else Walk falls back to Idle at once
  anim->Play("Walk");
  anim->Advance(0.25f);
  anim->Play("Walk");
  // A zero step samples the pose without moving time. The arm still at y 1 shows that the second
  // Play did not restart Walk, which would have put it back at 0.
  anim->Advance(0.0f);
  EXPECT_NEAR(arm->localPosition().y, 1.f, 1e-5f);
  anim->Play("Dance");
  anim->SetBool("Missing", true);
  EXPECT_TRUE(log->Contains("Animator state \"Dance\" not found"));
  EXPECT_TRUE(log->Contains("Animator parameter \"Missing\" does not exist"));
  EXPECT_EQ(anim->currentStateName(), "Walk");
}

}  // namespace
