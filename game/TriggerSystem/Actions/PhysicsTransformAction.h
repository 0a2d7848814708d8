#pragma once
// The action that moves or turns a trap part other bodies must collide with properly (moving
// platforms, crushers, swinging doors). Instead of tweening the object it drives the object's
// own rigid body as a kinematic body, one move per physics step, so the body sweeps and pushes
// what it meets; while it moves it also knocks loose bodies that run into it aside. A reset
// drives the body back to the pose it had when the action was set up.
//
// Set-up (the first frame, or an earlier firing or reset): the rigid body of the action's own
// object is taken, and added when the object has none; it is made kinematic; the pose is saved
// (local position and rotation with useLocalSpace, else world).
//
// A firing stops whatever this action moves and starts one motion routine:
//   MoveTo        to targetValue (a point in the parent's space with useLocalSpace)
//   MoveBy        by targetValue (along the parent's axes with useLocalSpace, else world axes)
//   RotateTo      to the world rotation of the Euler angles targetValue
//   RotateBy      by the Euler angles targetValue about the object's own axes
//   MoveToTarget  to targetObject's world position read at the firing (without targetObject
//                 the firing only stops the motion)
// The end point is fixed in world space at the firing. A reset (with canReset) stops the motion
// and starts a move and a turn back to the saved pose, side by side.
//
// Every routine runs `loops` passes (0 means 1, negative endless) of `duration` seconds counted
// in physics steps; with pingPong every second pass runs backwards. Each physics step moves the
// body to from + (to - from) * ease(elapsed / duration); each pass ends exactly at its end. A
// duration of 0 or below makes each pass one physics step long, so an endless routine still
// gives the frame back.
//
// Push: while a routine runs, a non-kinematic body whose collision with this object begins
// gets one impulse of 10 along the horizontal direction away from this object and 2 up.
//
// The movement sound plays while any routine runs and stops when the last one ends, is stopped
// or the action is destroyed.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"

namespace TriggerSystem {

enum class PhysicsActionTypeNew { MoveTo = 0, MoveBy = 1, RotateTo = 2, RotateBy = 3, MoveToTarget = 4 };

class PhysicsTransformAction : public TriggerableBase {
 public:
  enum class EaseType { Linear = 0, SmoothStep = 1, EaseIn = 2, EaseOut = 3, EaseInOut = 4 };

  // The impulse given to a loose body that runs into the moving part.
  static constexpr float PUSH_HORIZONTAL = 10;
  static constexpr float PUSH_UP = 2;
  // The pass count of endless loops.
  static constexpr int64_t ENDLESS_PASSES = 2147483647;

  static void Reflect(eng::TypeBuilder<PhysicsTransformAction>& t);

  // The curve of one pass at t in 0..1 (values outside give what the formula gives).
  static float ApplyEase(EaseType type, float t);

  bool isAnimating() const { return running_ > 0; }
  eng::Rigidbody* body() const { return body_.get(); }
  glm::vec3 originalPosition() const { return originalPosition_; }
  glm::quat originalRotation() const { return originalRotation_; }

  // ---- designer settings ----
  PhysicsActionTypeNew actionType = PhysicsActionTypeNew::MoveTo;
  eng::Ref<eng::Object> targetObject;  // MoveToTarget destination
  glm::vec3 targetValue{0};
  bool useLocalSpace = false;
  float duration = 1;
  EaseType easeType = EaseType::SmoothStep;
  int loops = 0;  // 0: one pass; negative: endless
  bool pingPong = false;
  bool canReset = true;
  std::string movementSound;

 protected:
  void OnFirstFrame() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  void SetUp();
  void StopMotion();
  int64_t Passes() const;
  eng::Routine MoveRoutine(glm::vec3 end);
  eng::Routine RotateRoutine(glm::quat end);
  // The passes from `start` to `end` (back again on the odd ones with ping-pong), one pose per
  // physics step along the ease: `mix(from, to, eased)` makes the pose, `apply` puts it on the
  // body. Plays the movement sound while any pass routine runs.
  template <class Pose, class Apply, class Mix>
  eng::Routine DrivePasses(Pose start, Pose end, Apply apply, Mix mix);
  // Bookkeeping shared by both routines: the first to start plays the sound, the last to end
  // stops it.
  void RoutineStarted();
  void RoutineEnded();
  // The parent's transform applied to a point, or the point itself without a parent.
  glm::vec3 ParentPoint(glm::vec3 local) const;
  // Editor aid: the caption of targetValue for the kind.
  static const char* GetValueLabel(PhysicsActionTypeNew type);

  bool setUp_ = false;
  eng::Ref<eng::Rigidbody> body_;
  glm::vec3 originalPosition_{0};
  glm::quat originalRotation_{1, 0, 0, 0};
  eng::RoutineHandle moveRoutine_;
  eng::RoutineHandle rotateRoutine_;
  int running_ = 0;  // motion routines running
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::PhysicsActionTypeNew, {TriggerSystem::PhysicsActionTypeNew::MoveTo, "MoveTo"},
         {TriggerSystem::PhysicsActionTypeNew::MoveBy, "MoveBy"},
         {TriggerSystem::PhysicsActionTypeNew::RotateTo, "RotateTo"},
         {TriggerSystem::PhysicsActionTypeNew::RotateBy, "RotateBy"},
         {TriggerSystem::PhysicsActionTypeNew::MoveToTarget, "MoveToTarget"});
ENG_ENUM(TriggerSystem::PhysicsTransformAction::EaseType,
         {TriggerSystem::PhysicsTransformAction::EaseType::Linear, "Linear"},
         {TriggerSystem::PhysicsTransformAction::EaseType::SmoothStep, "SmoothStep"},
         {TriggerSystem::PhysicsTransformAction::EaseType::EaseIn, "EaseIn"},
         {TriggerSystem::PhysicsTransformAction::EaseType::EaseOut, "EaseOut"},
         {TriggerSystem::PhysicsTransformAction::EaseType::EaseInOut, "EaseInOut"});
