/*
 * Moves or turns its own object through a kinematic rigid body, one physics step at a time. SetUp
 * prepares the body and records the starting pose once, and both firing and reset call it before
 * they start any motion. They then stop the previous motion and start MoveRoutine or
 * RotateRoutine, a reset starting both; each hands its start and end pose to DrivePasses, which
 * handles looping and easing. The counter running_ ties the movement sound to the routines, and a
 * collision during the motion throws the other body aside.
 */
#include "TriggerSystem/Actions/PhysicsTransformAction.h"

#include <algorithm>
#include <cmath>

#include "TriggerSystem/Core/SoundCalls.h"
#include "engine/core/engine.h"
#include "engine/math/vecmath.h"
#include "engine/physics/physics_types.h"

namespace TriggerSystem {

namespace {

// A pass whose accumulated steps fall short of its duration by less than this has ended (sums of
// float steps rarely land on the duration exactly).
constexpr double kEndSlack = 1e-5;
// Below this distance the push goes straight up.
constexpr float kPushMinDistance = 1e-5f;

}  // namespace

void PhysicsTransformAction::Reflect(eng::TypeBuilder<PhysicsTransformAction>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Actions/Physics Transform Action");
  t.Field("actionType", &PhysicsTransformAction::actionType);
  t.Field("targetObject", &PhysicsTransformAction::targetObject);
  t.Field("targetValue", &PhysicsTransformAction::targetValue);
  t.Field("useLocalSpace", &PhysicsTransformAction::useLocalSpace);
  t.Field("duration", &PhysicsTransformAction::duration);
  t.Field("easeType", &PhysicsTransformAction::easeType);
  t.Field("loops", &PhysicsTransformAction::loops);
  t.Field("pingPong", &PhysicsTransformAction::pingPong);
  t.Field("canReset", &PhysicsTransformAction::canReset);
  t.Field("movementSound", &PhysicsTransformAction::movementSound);
  t.State("originalPosition", &PhysicsTransformAction::originalPosition_);
  t.State("originalRotation", &PhysicsTransformAction::originalRotation_);
  t.Getter("isAnimating", [](const PhysicsTransformAction& a) { return a.isAnimating(); });
  t.Getter("valueLabel",
           [](const PhysicsTransformAction& a) { return std::string(GetValueLabel(a.actionType)); });
}

const char* PhysicsTransformAction::GetValueLabel(PhysicsActionTypeNew type) {
  switch (type) {
    case PhysicsActionTypeNew::MoveTo:
    case PhysicsActionTypeNew::MoveBy: return "Position";
    case PhysicsActionTypeNew::RotateTo:
    case PhysicsActionTypeNew::RotateBy: return "Rotation";
    // MoveToTarget lands here because it takes its destination from targetObject and not from
    // targetValue.
    default: return "Value";
  }
}

// Each curve maps 0 to 0 and 1 to 1. At t = 0.25, SmoothStep gives about 0.156, EaseIn 0.0625,
// EaseOut 0.4375 and EaseInOut 0.125.
float PhysicsTransformAction::ApplyEase(EaseType type, float t) {
  switch (type) {
    case EaseType::Linear: return t;
    case EaseType::SmoothStep: return t * t * (3 - 2 * t);
    case EaseType::EaseIn: return t * t;
    case EaseType::EaseOut: return 1 - (1 - t) * (1 - t);
    case EaseType::EaseInOut: return t < 0.5f ? 2 * t * t : 1 - 0.5f * (2 - 2 * t) * (2 - 2 * t);
  }
  return t;
}

void PhysicsTransformAction::OnFirstFrame() {
  SetUp();
  TriggerableBase::OnFirstFrame();
}

void PhysicsTransformAction::SetUp() {
  // The first call wins. A second recording after a motion had begun would store a displaced pose
  // as the original.
  if (setUp_) return;
  setUp_ = true;
  eng::Rigidbody* rb = object().GetComponent<eng::Rigidbody>();
  if (!rb) rb = object().AddComponent<eng::Rigidbody>();
  body_ = rb;
  if (rb) rb->SetKinematic(true);
  eng::Transform& t = transform();
  // Stored in the space that useLocalSpace selects at this moment. PerformResetAction interprets
  // the values by the same flag, so the flag must not change in between.
  originalPosition_ = useLocalSpace ? t.localPosition() : t.position();
  originalRotation_ = useLocalSpace ? t.localRotation() : t.rotation();
}

// Turns a position relative to the parent into a world position; without a parent the two are the
// same.
glm::vec3 PhysicsTransformAction::ParentPoint(glm::vec3 local) const {
  eng::Transform* parent = transform().parent();
  return parent ? parent->TransformPoint(local) : local;
}

void PhysicsTransformAction::PerformTriggerAction(TriggerEventData&) {
  SetUp();
  // The old motion ends before the new end point is worked out, so the By kinds start from
  // wherever the object stands now.
  StopMotion();
  eng::Transform& t = transform();
  switch (actionType) {
    case PhysicsActionTypeNew::MoveTo: {
      const glm::vec3 end = useLocalSpace ? ParentPoint(targetValue) : targetValue;
      moveRoutine_ = StartRoutine(MoveRoutine(end));
      break;
    }
    case PhysicsActionTypeNew::MoveBy: {
      // With local position (1, 0, 0) and targetValue (0, 2, 0), the local end is (1, 2, 0). It is
      // converted to world space once, so a parent that moves later does not shift the end point.
      const glm::vec3 end =
          useLocalSpace ? ParentPoint(t.localPosition() + targetValue) : t.position() + targetValue;
      moveRoutine_ = StartRoutine(MoveRoutine(end));
      break;
    }
    case PhysicsActionTypeNew::RotateTo:
      moveRoutine_ = StartRoutine(RotateRoutine(eng::EulerToQuat(targetValue)));
      break;
    case PhysicsActionTypeNew::RotateBy:
      // Multiplying on the right turns the object about its own axes, not the world's.
      moveRoutine_ = StartRoutine(RotateRoutine(t.rotation() * eng::EulerToQuat(targetValue)));
      break;
    case PhysicsActionTypeNew::MoveToTarget:
      // The target's position is sampled once and not followed. With no target nothing starts,
      // though the previous motion has already been stopped.
      if (eng::Object* target = targetObject.get())
        moveRoutine_ = StartRoutine(MoveRoutine(target->transform().position()));
      break;
  }
}

void PhysicsTransformAction::PerformResetAction() {
  SetUp();
  if (!canReset) return;
  StopMotion();
  glm::vec3 end = originalPosition_;
  glm::quat turn = originalRotation_;
  // The routines work in world space, so a pose recorded relative to the parent is converted with
  // the parent's present position and rotation.
  if (useLocalSpace) {
    if (eng::Transform* parent = transform().parent()) {
      end = parent->TransformPoint(originalPosition_);
      turn = parent->rotation() * originalRotation_;
    }
  }
  moveRoutine_ = StartRoutine(MoveRoutine(end));
  rotateRoutine_ = StartRoutine(RotateRoutine(turn));
}

void PhysicsTransformAction::StopMotion() {
  StopRoutine(moveRoutine_);
  StopRoutine(rotateRoutine_);
  // A routine cut off midway does not reach RoutineEnded, so the count is cleared and the sound
  // stopped by hand. Otherwise the next routine would find a count above zero and start without
  // sound.
  running_ = 0;
  StopSound(movementSound);
}

void PhysicsTransformAction::OnDisable() {
  // Deactivation ends the routines without letting them finish: forget them and stop the sound.
  if (isAnimating()) StopMotion();
}

void PhysicsTransformAction::OnDestroy() {
  TriggerableBase::OnDestroy();
  if (isAnimating()) StopMotion();
}

// 0 still means one pass, a negative value means ENDLESS_PASSES, and 3 means three.
int64_t PhysicsTransformAction::Passes() const {
  if (loops == 0) return 1;
  if (loops < 0) return ENDLESS_PASSES;
  return loops;
}

// A reset takes the count from 0 to 2, yet the sound starts once, and it stops only when the later
// of the two routines ends.
void PhysicsTransformAction::RoutineStarted() {
  if (running_++ == 0) PlaySound(movementSound);
}

void PhysicsTransformAction::RoutineEnded() {
  if (running_ > 0 && --running_ == 0) StopSound(movementSound);
}

// With pingPong, three passes go to the end, back and to the end again, while two finish at the
// start. Without it, each pass begins at the original start pose. The callables are taken by value
// because the coroutine outlives the function that created them.
template <class Pose, class Apply, class Mix>
eng::Routine PhysicsTransformAction::DrivePasses(Pose start, Pose end, Apply apply, Mix mix) {
  RoutineStarted();
  const int64_t passes = Passes();
  for (int64_t k = 0; k < passes; ++k) {
    const bool back = pingPong && (k % 2 == 1);
    const Pose from = back ? end : start;
    const Pose to = back ? start : end;
    if (duration > 0) {
      double elapsed = 0;
      // With a duration of 0.1 and steps of 0.02, the float steps add up to slightly less than
      // 0.1. The slack ends the pass after five steps instead of adding a sixth.
      while (elapsed < duration - kEndSlack) {
        co_await eng::Wait::PhysicsStep();
        elapsed += engine().time().fixedDeltaTime;
        const float t = std::clamp(static_cast<float>(elapsed / duration), 0.f, 1.f);
        apply(mix(from, to, std::clamp(ApplyEase(easeType, t), 0.f, 1.f)));
      }
    } else {
      // An instant pass still waits one physics step, so endless looping gives control back
      // between passes.
      co_await eng::Wait::PhysicsStep();
    }
    // Sets the exact end pose, whatever rounding or the slack left over.
    apply(to);
  }
  RoutineEnded();
}

// The start is read here, when the routine is created. If the rigid body has gone, the transform
// is written directly, so the motion still completes.
eng::Routine PhysicsTransformAction::MoveRoutine(glm::vec3 end) {
  return DrivePasses(transform().position(), end, [this](glm::vec3 p) {
    if (eng::Rigidbody* rb = body_.get()) rb->MovePosition(p);
    else transform().SetPosition(p);
  }, [](glm::vec3 a, glm::vec3 b, float e) { return a + (b - a) * e; });
}

eng::Routine PhysicsTransformAction::RotateRoutine(glm::quat end) {
  return DrivePasses(transform().rotation(), end, [this](glm::quat q) {
    if (eng::Rigidbody* rb = body_.get()) rb->MoveRotation(q);
    else transform().SetRotation(q);
  }, [](glm::quat a, glm::quat b, float e) { return eng::Slerp(a, b, e); });
}

void PhysicsTransformAction::OnCollisionEnter(const eng::Collision& collision) {
  eng::Rigidbody* other = collision.rigidbody;
  if (!other || other->isKinematic() || !isAnimating()) return;
  // The height difference counts in the length, so a body higher up gets less sideways push but
  // the same PUSH_UP. An offset of (0, 3, 4) gives 0.8 of PUSH_HORIZONTAL along z.
  const glm::vec3 d = collision.object().transform().position() - transform().position();
  const float length = glm::length(d);
  if (length > kPushMinDistance)
    other->AddForce({d.x / length * PUSH_HORIZONTAL, PUSH_UP, d.z / length * PUSH_HORIZONTAL},
                    eng::ForceMode::Impulse);
  else
    other->AddForce({0, PUSH_UP, 0}, eng::ForceMode::Impulse);
}

}  // namespace TriggerSystem
