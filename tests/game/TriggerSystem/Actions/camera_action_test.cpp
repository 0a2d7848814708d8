// The camera action: its camera and recorded pose, moves, looks, follows, shakes, lens tweens,
// hand-overs and resets.
#include "media_fixture.h"

#include "TriggerSystem/Actions/CameraAction.h"
#include "engine/core/engine.h"
#include "engine/math/vecmath.h"
#include "engine/render/camera.h"

namespace media_test {
namespace {

using Kind = CameraActionType;

// Every test makes its camera before the frame or firing that needs it: an action without a
// targetCamera takes the main camera in its first frame and records the pose and lens that a reset
// returns to.
class CameraActionTest : public MediaTest {
 protected:
  eng::Camera& MakeCamera(const std::string& name, glm::vec3 at, bool main = true) {
    eng::Object& o = engine->CreateObject(name);
    o.transform().SetPosition(at);
    auto* c = o.AddComponent<eng::Camera>();  // a main camera unless told otherwise
    if (!main) {
      // The flag is cleared while the camera is disabled, so the enabling that follows already
      // happens with main false.
      c->SetEnabled(false);
      c->main = false;
      c->SetEnabled(true);
    }
    return *c;
  }
  CameraAction& MakeAction(Kind kind) {
    auto* a = engine->CreateObject("CameraTrap").AddComponent<CameraAction>();
    a->actionType = kind;
    return *a;
  }
  static void ExpectSameRotation(glm::quat got, glm::quat want, float degrees = 0.05f) {
    EXPECT_LT(eng::Angle(got, want), degrees) << "angle " << eng::Angle(got, want);
  }
};

TEST_F(CameraActionTest, StartTriggeredMoveOnTheMainCameraThenAResetReturnsPoseAndLens) {
  eng::Camera& cam = MakeCamera("Main", {0, 2, -5});
  // Both lens values are set before the first frame, since that is when the action records them;
  // the reset at the end is checked against 50 and 4.
  cam.SetFieldOfView(50);
  cam.SetOrthographicSize(4);
  eng::Object& mark = engine->CreateObject("Mark");
  mark.transform().SetPosition({3, 4, 5});
  mark.transform().SetEulerAngles({0, 90, 0});
  CameraAction& a = MakeAction(Kind::MoveTo);
  a.startTriggered = true;
  a.targetTransform = &mark;
  a.duration = 1;
  // The very short frame covers set-up and the start firing while leaving the one-second move
  // almost entirely ahead.
  Frames(1, 0.001f);
  EXPECT_EQ(a.targetCamera.get(), &cam);
  ExpectNear(a.originalPosition(), {0, 2, -5});  // recorded before the start firing moved it
  Run(1.1f);
  ExpectNear(cam.transform().position(), {3, 4, 5});
  ExpectSameRotation(cam.transform().rotation(), eng::EulerToQuat({0, 90, 0}));

  // Other kinds change the lens; a reset brings back every recorded value at once.
  a.actionType = Kind::SetFOV;
  a.targetFOV = 90;
  Fire(a);
  Run(1.1f);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 90);
  a.actionType = Kind::SetOrthographicSize;
  a.targetOrthoSize = 12;
  Fire(a);
  // Half of the one-second tween, so the size lies between 4 and 12 and the reset below arrives
  // with that tween still running. It has to win over it for the size to end at 4.
  Run(0.5f);
  EXPECT_GT(cam.orthographicSize(), 4);
  EXPECT_LT(cam.orthographicSize(), 12);
  a.OnTriggerReset();
  Run(0.5f);
  EXPECT_GT(cam.fieldOfView(), 50);  // tweening back, not snapped
  Run(0.6f);
  ExpectNear(cam.transform().position(), {0, 2, -5});
  ExpectSameRotation(cam.transform().rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 50);
  EXPECT_FLOAT_EQ(cam.orthographicSize(), 4);
}

TEST_F(CameraActionTest, WithoutACameraNothingHappens) {
  // Fired before its first frame, without an assigned camera, and with no main camera at all.
  CameraAction& a = MakeAction(Kind::Follow);
  eng::Object& target = engine->CreateObject("Target");
  a.targetTransform = &target;
  Fire(a);
  EXPECT_FALSE(a.isFollowing());
  // A firing counts as triggered even when there was no camera to act on.
  EXPECT_TRUE(a.IsTriggered());
  Frames(1);
  EXPECT_FALSE(a.targetCamera);
  Fire(a);
  EXPECT_FALSE(a.isFollowing());
  // Not a main camera, so the action cannot pick it up as its own; it only serves as newCamera.
  eng::Camera& other = MakeCamera("Other", {0, 0, 0}, /*main=*/false);
  other.SetEnabled(false);
  a.newCamera = &other;
  other.SetEnabled(true);
  a.OnTriggerReset();  // no camera: the reset only disables the new camera
  EXPECT_FALSE(other.enabled());
  // Neither the two firings nor the reset may leave a tween behind when there is no camera.
  EXPECT_EQ(tweens->activeCount(), 0);
}

TEST_F(CameraActionTest, AShakeCutsAMoveShortAndShakesAroundThatSpot) {
  eng::Camera& cam = MakeCamera("Main", {0, 0, 0});
  CameraAction& a = MakeAction(Kind::MoveTo);
  a.targetPosition = {10, 0, 0};
  a.duration = 2;
  a.easeType = eng::Ease::Linear;
  a.shakeIntensity = 0.5f;
  a.shakeDuration = 0.5f;
  Frames(1);
  Fire(a);
  Run(1);
  const glm::vec3 spot = cam.transform().position();
  // A linear move reaches about x = 5 after 1 of its 2 seconds; the wide bounds leave room for
  // frame timing.
  EXPECT_GT(spot.x, 3);
  EXPECT_LT(spot.x, 7);
  a.actionType = Kind::Shake;
  Fire(a);
  float strayed = 0;
  // Eight steps of 0.05 s make 0.4 s, so every sample falls inside the 0.5 s shake. The limit
  // holds per axis, so the distance itself may exceed 0.5.
  for (int i = 0; i < 8; ++i) {
    engine->Step(0.05f);
    const glm::vec3 d = cam.transform().position() - spot;
    strayed = std::max(strayed, glm::length(d));
    EXPECT_LE(std::fabs(d.x), 0.5f + 1e-4f);
    EXPECT_LE(std::fabs(d.y), 0.5f + 1e-4f);
    EXPECT_LE(std::fabs(d.z), 0.5f + 1e-4f);
  }
  EXPECT_GT(strayed, 0.01f);
  // This runs past the end of the shake and also past the 2 s the move would have taken; a move
  // still alive would have brought the camera to x = 10.
  Run(1);
  ExpectNear(cam.transform().position(), spot);  // the move does not come back
}

TEST_F(CameraActionTest, LookAtTakesTheTargetWhereItIsWhenFired) {
  eng::Camera& cam = MakeCamera("Main", {0, 0, 0});
  eng::Object& target = engine->CreateObject("Target");
  target.transform().SetPosition({5, 0, 0});
  CameraAction& a = MakeAction(Kind::LookAt);
  a.targetTransform = &target;
  a.duration = 0.5f;
  Frames(1);
  Fire(a);
  // Moved after the firing: a look that tracked the target would end facing -z, while the one
  // fixed at the firing ends at yaw 90, toward +x.
  target.transform().SetPosition({0, 0, -5});
  Run(0.6f);
  ExpectSameRotation(cam.transform().rotation(), eng::EulerToQuat({0, 90, 0}));
}

TEST_F(CameraActionTest, FollowLagsOrSnapsAndEndsWithTheNextFiring) {
  struct Case {
    float smoothness;
    float expectedX;  // after one 0.1 s frame, from x = 0 toward x = 10
  };
  // The share of the distance covered in a frame is smoothness times frame time, held between 0
  // and 1: 2 * 0.1 = 0.2 gives x = 2, 50 * 0.1 = 5 is cut to 1 and gives 10, and -1 gives 0
  // instead of moving away.
  for (const Case c : {Case{2, 2}, Case{10, 10}, Case{50, 10}, Case{-1, 0}}) {
    SCOPED_TRACE(c.smoothness);
    eng::Camera& cam = MakeCamera("Main", {0, 0, 0});
    eng::Object& target = engine->CreateObject("Target");
    target.transform().SetPosition({10, 0, 0});
    CameraAction& a = MakeAction(Kind::Follow);
    a.targetCamera = &cam;
    a.targetTransform = &target;
    a.followOffset = {0, 0, 0};
    a.followSmoothness = c.smoothness;
    Frames(1, 0.1f);  // set up only: following starts with the firing
    EXPECT_FLOAT_EQ(cam.transform().position().x, 0);
    Fire(a);
    EXPECT_TRUE(a.isFollowing());
    Frames(1, 0.1f);
    EXPECT_NEAR(cam.transform().position().x, c.expectedX, 1e-4f);
    // Each round removes its objects, so no earlier action keeps following and the part after the
    // loop, which assigns no camera, finds only its own main camera.
    engine->DestroyImmediate(&a.object());
    engine->DestroyImmediate(&target);
    engine->DestroyImmediate(&cam.object());
  }

  eng::Camera& cam = MakeCamera("Main", {0, 0, 0});
  eng::Object& target = engine->CreateObject("Target");
  target.transform().SetPosition({0, 0, 10});
  CameraAction& a = MakeAction(Kind::Follow);
  a.targetTransform = &target;
  a.followSmoothness = 100;
  a.followRotation = true;
  Frames(1);
  Fire(a);
  Frames(1);
  ExpectNear(cam.transform().position(), {0, 5, 0});  // default offset (0, 5, -10)
  // The look direction starts from the position after the move: target (0, 0, 10) minus camera (0,
  // 5, 0) is (0, -5, 10).
  ExpectSameRotation(cam.transform().rotation(), eng::LookRotation({0, -5, 10}));
  a.actionType = Kind::SetFOV;  // any firing ends following
  Fire(a);
  EXPECT_FALSE(a.isFollowing());
  // Were following still on, the camera would head for (20, 5, -10).
  target.transform().SetPosition({20, 0, 0});
  Frames(2);
  ExpectNear(cam.transform().position(), {0, 5, 0});
}

TEST_F(CameraActionTest, SwitchingHandsOverAndAnyResetDisablesTheNewCamera) {
  eng::Camera& first = MakeCamera("First", {0, 0, 0});
  eng::Camera& second = MakeCamera("Second", {5, 0, 0}, /*main=*/false);
  CameraAction& a = MakeAction(Kind::SwitchCamera);
  a.targetCamera = &first;
  Frames(1);
  Fire(a);  // without a new camera: nothing
  EXPECT_TRUE(first.enabled());
  a.newCamera = &second;
  // Disabled first, so that the firing is what turns it on.
  second.SetEnabled(false);
  Fire(a);
  EXPECT_FALSE(first.enabled());
  EXPECT_TRUE(second.enabled());
  a.OnTriggerReset();
  EXPECT_TRUE(first.enabled());
  EXPECT_FALSE(second.enabled());
  EXPECT_EQ(engine->mainCamera.get(), &first);

  // Never switched: a reset still turns the new camera off.
  a.actionType = Kind::Shake;
  // Both cameras are enabled here, so the reset must tell them apart: the new one goes off and the
  // action's own stays on.
  second.SetEnabled(true);
  a.OnTriggerReset();
  EXPECT_FALSE(second.enabled());
  EXPECT_TRUE(first.enabled());
}

}  // namespace
}  // namespace media_test
