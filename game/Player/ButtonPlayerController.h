#pragma once
// Moves the player character along the road (+z) from the arrow keys or the on-screen buttons:
// ramped forward and backward speed, fixed sideways speed inside two bounds, turning to face
// the way it moves, jumps with coyote time, stronger gravity in the air, and a follow camera.
// Acts only while the game manager is Playing.
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

class ButtonPlayerController : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ButtonPlayerController>& t);

  void Jump();
  void ResetState();
  void SnapCameraToPlayer();
  void SetForwardPressed(bool pressed) { isForwardPressed = pressed; }
  void SetBackwardPressed(bool pressed) { isBackwardPressed = pressed; }
  bool IsGrounded() const { return isGrounded; }
  bool IsJumping() const { return isJumping; }
  void TeleportTo(glm::vec3 position);

  // On-screen button state, set by the buttons' press and release events.
  void SetButtonForward(bool held) { isButtonForwardPressed = held; }
  void SetButtonBackward(bool held) { isButtonBackwardPressed = held; }
  void SetButtonLeft(bool held) { isButtonLeftPressed = held; }
  void SetButtonRight(bool held) { isButtonRightPressed = held; }
  float currentSpeed() const { return currentForwardSpeed; }
  // The velocity taken over from the moving body the player stands on (kept through a jump or a
  // walk-off until the next landing); zero on still ground.
  glm::vec3 carriedVelocity() const { return carried; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

  // Animation Settings
  eng::Ref<eng::Animator> animator;
  std::string idleAnimParam = "IsIdle";
  std::string walkAnimParam = "IsWalking";
  std::string jumpAnimParam = "IsJumping";
  float rotationSpeed = 10;
  // Movement Settings
  float maxForwardSpeed = 10;
  float forwardAcceleration = 5;
  float forwardDeceleration = 8;
  float horizontalSpeed = 10;
  float leftBoundary = -3;
  float rightBoundary = 3;
  // Jump Settings
  float jumpForce = 10;
  float jumpForwardForce = 5;
  float gravityMultiplier = 2.5f;
  float fallMultiplier = 3;
  // Ground Check
  float groundCheckDistance = 0.2f;
  float groundCheckRadius = 0.3f;
  static constexpr float kMinGroundNormalY = 0.5f;  // cos 60 degrees: steeper surfaces are walls
  static constexpr float kMaxCarrySpeed = 30;       // faster ground is a body put somewhere, not moving
  eng::LayerMask groundLayer = eng::LayerMask::All();
  glm::vec3 groundCheckOffset{0, 0.1f, 0};
  float coyoteTime = 0.1f;
  // Camera Settings
  eng::Ref<eng::Camera> playerCamera;
  bool cameraFollowHorizontal = true;
  bool cameraFollowVertical = false;
  glm::vec3 cameraOffset{0, 5, -10};
  float cameraZSmoothTime = 0.1f;
  float cameraXSmoothTime = 0.25f;
  float cameraXRotation = 15;
  float cameraFOV = 60;
  // Physics Settings
  float drag = 0;
  float angularDrag = 0.05f;
  std::shared_ptr<eng::PhysicsMaterial> physicsMaterial;

 private:
  bool Playing() const;
  void WireButtons();
  void ReadInput();
  void CheckGround();
  void Land();
  void UpdateAnimation();
  void Carry();
  void Move(float dt);
  void Rotate(float dt);
  void ExtraGravity(float dt);
  void ClampLateral();
  void FollowCamera();

  float cameraVelocityX = 0, cameraVelocityZ = 0;
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::CapsuleCollider> capsuleCollider;
  float currentForwardSpeed = 0;
  // Ground found by the last check, and its body when that is kinematic (a moving platform).
  bool standing = false;
  eng::Ref<eng::Rigidbody> groundBody;
  glm::vec3 carried{0};
  bool isGrounded = false, wasGrounded = false;
  bool isJumping = false;
  float currentJumpForwardForce = 5;
  float coyoteTimeCounter = 0;
  float fallTimeCounter = 0;
  bool isForwardPressed = false, isBackwardPressed = false, isLeftPressed = false, isRightPressed = false;
  bool isButtonForwardPressed = false, isButtonBackwardPressed = false, isButtonLeftPressed = false,
       isButtonRightPressed = false;
  bool buttonsInitialized = false;
};
