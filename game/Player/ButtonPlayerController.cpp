#include "Player/ButtonPlayerController.h"

#include <algorithm>
#include <cmath>

#include "AudioSystem/SoundManager.h"
#include "GameManager/GameManager.h"
#include "Player/JumpInfo.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/vecmath.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_pointer_relay.h"

using eng::Key;

namespace {
// Made at start-up: the name is too long to sit inside a string, and the sound plays on every
// side step.
const std::string kSideStepSound = "HorizontalButton";
}  // namespace

void ButtonPlayerController::Reflect(eng::TypeBuilder<ButtonPlayerController>& t) {
  t.Menu("Game/Button Player Controller");
  t.Field("animator", &ButtonPlayerController::animator);
  t.Field("idleAnimParam", &ButtonPlayerController::idleAnimParam);
  t.Field("walkAnimParam", &ButtonPlayerController::walkAnimParam);
  t.Field("jumpAnimParam", &ButtonPlayerController::jumpAnimParam);
  t.Field("rotationSpeed", &ButtonPlayerController::rotationSpeed);
  t.Field("maxForwardSpeed", &ButtonPlayerController::maxForwardSpeed);
  t.Field("forwardAcceleration", &ButtonPlayerController::forwardAcceleration);
  t.Field("forwardDeceleration", &ButtonPlayerController::forwardDeceleration);
  t.Field("horizontalSpeed", &ButtonPlayerController::horizontalSpeed);
  t.Field("leftBoundary", &ButtonPlayerController::leftBoundary);
  t.Field("rightBoundary", &ButtonPlayerController::rightBoundary);
  t.Field("jumpForce", &ButtonPlayerController::jumpForce);
  t.Field("jumpForwardForce", &ButtonPlayerController::jumpForwardForce);
  t.Field("gravityMultiplier", &ButtonPlayerController::gravityMultiplier);
  t.Field("fallMultiplier", &ButtonPlayerController::fallMultiplier);
  t.Field("groundCheckDistance", &ButtonPlayerController::groundCheckDistance);
  t.Field("groundCheckRadius", &ButtonPlayerController::groundCheckRadius);
  t.Field("groundLayer", &ButtonPlayerController::groundLayer);
  t.Field("groundCheckOffset", &ButtonPlayerController::groundCheckOffset);
  t.Field("coyoteTime", &ButtonPlayerController::coyoteTime);
  t.Field("playerCamera", &ButtonPlayerController::playerCamera);
  t.Field("cameraFollowHorizontal", &ButtonPlayerController::cameraFollowHorizontal);
  t.Field("cameraFollowVertical", &ButtonPlayerController::cameraFollowVertical);
  t.Field("cameraOffset", &ButtonPlayerController::cameraOffset);
  t.Field("cameraZSmoothTime", &ButtonPlayerController::cameraZSmoothTime);
  t.Field("cameraXSmoothTime", &ButtonPlayerController::cameraXSmoothTime);
  t.Field("cameraXRotation", &ButtonPlayerController::cameraXRotation);
  t.Field("cameraFOV", &ButtonPlayerController::cameraFOV);
  t.Field("drag", &ButtonPlayerController::drag);
  t.Field("angularDrag", &ButtonPlayerController::angularDrag);
  t.Field("physicsMaterial", &ButtonPlayerController::physicsMaterial);
  t.State("currentForwardSpeed", &ButtonPlayerController::currentForwardSpeed);
  t.State("isGrounded", &ButtonPlayerController::isGrounded);
  t.State("isJumping", &ButtonPlayerController::isJumping);
  t.State("carriedVelocity", &ButtonPlayerController::carried);
  t.State("currentJumpForwardForce", &ButtonPlayerController::currentJumpForwardForce);
  t.State("coyoteTimeCounter", &ButtonPlayerController::coyoteTimeCounter);
  t.State("fallTimeCounter", &ButtonPlayerController::fallTimeCounter);
  t.State("buttonsInitialized", &ButtonPlayerController::buttonsInitialized);
  t.Method("Jump", &ButtonPlayerController::Jump);
  t.Method("ResetState", &ButtonPlayerController::ResetState);
  t.Method("SnapCameraToPlayer", &ButtonPlayerController::SnapCameraToPlayer);
  t.Method("SetForwardPressed", &ButtonPlayerController::SetForwardPressed);
  t.Method("SetBackwardPressed", &ButtonPlayerController::SetBackwardPressed);
  t.Method("TeleportTo", &ButtonPlayerController::TeleportTo);
}

void ButtonPlayerController::OnCreate() {
  rb = object().GetComponent<eng::Rigidbody>();
  if (eng::Rigidbody* body = rb.get()) {
    body->SetUseGravity(true);
    body->SetFreezeRotation(true, false, true);
    body->SetInterpolate(true);
    body->SetContinuousDetection(true);
    body->SetDrag(drag);
    body->SetAngularDrag(angularDrag);
  }
  capsuleCollider = object().GetComponent<eng::CapsuleCollider>();
  if (capsuleCollider && physicsMaterial) capsuleCollider->SetMaterial(physicsMaterial);
}

void ButtonPlayerController::OnFirstFrame() {
  currentJumpForwardForce = jumpForwardForce;
  if (!playerCamera) playerCamera = engine().mainCamera.As<eng::Camera>();
}

bool ButtonPlayerController::Playing() const {
  GameManager* gm = GameManager::Instance();
  return gm && gm->CurrentState() == GameState::Playing;
}

void ButtonPlayerController::OnFrame() {
  WireButtons();
  if (!Playing()) return;
  ReadInput();
  CheckGround();
  UpdateAnimation();
}

void ButtonPlayerController::OnPhysicsStep() {
  if (!Playing() || !rb) return;
  const float dt = engine().time().fixedDeltaTime;
  Move(dt);
  Rotate(dt);
  ExtraGravity(dt);
  ClampLateral();
}

void ButtonPlayerController::OnAfterFrame() {
  if (Playing()) FollowCamera();
}

void ButtonPlayerController::WireButtons() {
  // Once the screen manager has a controls screen: hold behaviour on the four direction
  // buttons, Jump as the jump button's only click listener. Until then keys work alone and the
  // next frame tries again (looking the screen up only once it is registered, so the wait
  // writes no warnings).
  if (buttonsInitialized) return;
  auto* ui = engine().FindFirst<GameUI::UIManager>();
  if (!ui) return;
  const std::vector<std::string> ids = ui->RegisteredIds();
  if (std::find(ids.begin(), ids.end(), "ControlsPanel") == ids.end()) return;
  GameUI::ControlsPanel* panel = ui->GetPanel<GameUI::ControlsPanel>();
  if (!panel) return;
  auto hold = [this](eng::UiButton* button, bool ButtonPlayerController::*flag) {
    if (!button) return;
    eng::Object& o = button->object();
    auto* relay = o.GetComponent<eng::UiPointerRelay>();
    if (!relay) relay = o.AddComponent<eng::UiPointerRelay>();
    relay->entries.clear();
    relay->RemoveAllListeners();
    relay->Add(eng::UiPointerPhase::PointerDown, [this, flag](const eng::PointerEvent&) { this->*flag = true; }, this);
    relay->Add(eng::UiPointerPhase::PointerUp, [this, flag](const eng::PointerEvent&) { this->*flag = false; }, this);
  };
  hold(panel->ForwardButton(), &ButtonPlayerController::isButtonForwardPressed);
  hold(panel->BackwardButton(), &ButtonPlayerController::isButtonBackwardPressed);
  hold(panel->LeftButton(), &ButtonPlayerController::isButtonLeftPressed);
  hold(panel->RightButton(), &ButtonPlayerController::isButtonRightPressed);
  if (eng::UiButton* jump = panel->JumpButton()) {
    jump->onClick.RemoveAllListeners();
    jump->onClick.AddListener([this] { Jump(); }, this);
  }
  buttonsInitialized = true;
}

void ButtonPlayerController::ReadInput() {
  bool wasLeft = isLeftPressed, wasRight = isRightPressed;
  isForwardPressed = eng::Input::GetKey(Key::Up) || isButtonForwardPressed;
  isBackwardPressed = eng::Input::GetKey(Key::Down) || isButtonBackwardPressed;
  isLeftPressed = eng::Input::GetKey(Key::Left) || isButtonLeftPressed;
  isRightPressed = eng::Input::GetKey(Key::Right) || isButtonRightPressed;
  GameAudio::SoundManager* sound = GameAudio::SoundManager::Instance();
  if (sound && ((isLeftPressed && !wasLeft) || (isRightPressed && !wasRight))) sound->PlayOneShot(kSideStepSound, 1);
  if (eng::Input::GetKeyDown(Key::Space)) Jump();
}

void ButtonPlayerController::CheckGround() {
  wasGrounded = isGrounded;
  const float dt = engine().time().deltaTime;
  eng::PhysicsWorld* world = eng::PhysicsWorld::Of(engine());
  eng::RaycastHit hit;
  bool found = false;
  if (world) {
    eng::QueryFilter filter;
    filter.layers = groundLayer;
    filter.ignore = &object();
    found = world->SphereCast(transform().position() + groundCheckOffset, groundCheckRadius, glm::vec3(0, -1, 0),
                              groundCheckDistance, &hit, filter);
    // Only a surface that faces up (less steep than 60 degrees) is ground: the probe also
    // touches the face of a wall the player has run into, and taking that for ground would
    // hold a player who fell into a gap against its far wall, running in place, for ever.
    if (found && !(hit.normal.y > kMinGroundNormalY)) found = false;
  }
  standing = found;
  groundBody = eng::Ref<eng::Rigidbody>();
  if (found && hit.rigidbody && hit.rigidbody->isKinematic()) groundBody = hit.rigidbody;
  if (found) {
    fallTimeCounter = 0;
    coyoteTimeCounter = coyoteTime;
    isGrounded = true;
    JumpInfo* info = hit.collider ? hit.collider->object().GetComponent<JumpInfo>() : nullptr;
    currentJumpForwardForce = info ? info->jumpForwardForce : jumpForwardForce;
    if (!wasGrounded) Land();
  } else {
    coyoteTimeCounter -= dt;
    isGrounded = coyoteTimeCounter > 0;
    if (!isJumping && coyoteTimeCounter <= 0) {
      fallTimeCounter += dt;
      if (fallTimeCounter >= 0.2f) isJumping = true;
    }
  }
}

void ButtonPlayerController::Land() {
  isJumping = false;
  fallTimeCounter = 0;
  eng::Rigidbody* body = rb.get();
  if (!body) return;
  if (!isForwardPressed && !isBackwardPressed) {
    currentForwardSpeed = 0;
    glm::vec3 v = body->velocity();
    body->SetVelocity({v.x, v.y, 0});
  } else {
    currentForwardSpeed = std::clamp(body->velocity().z, -0.5f * maxForwardSpeed, maxForwardSpeed);
  }
}

void ButtonPlayerController::Jump() {
  if (!isGrounded || isJumping) return;
  eng::Rigidbody* body = rb.get();
  // A jump asked for while the body is switched off (the on-screen button is live in every
  // state) would leave the controller "in the air" with no landing ever seen.
  if (body && body->isKinematic()) return;
  coyoteTimeCounter = 0;
  isJumping = true;
  if (GameAudio::SoundManager* sound = GameAudio::SoundManager::Instance()) sound->PlayOneShot("Jump", 1);
  if (!body) return;
  // The jump keeps the ground's motion: x is already in the body's velocity (Move adds it); z
  // and a rise are added here. A sinking platform does not shorten the jump.
  float z = (isBackwardPressed && !isForwardPressed) ? -currentJumpForwardForce : currentJumpForwardForce;
  body->SetVelocity({body->velocity().x, jumpForce + std::max(carried.y, 0.f), z + carried.z});
}

void ButtonPlayerController::Carry() {
  // Standing on ground, the carried velocity is that of the ground under the player's feet:
  // a kinematic body's motion at that point (its last physics move), zero for anything else.
  // In the air it is kept from the moment the player left the ground. A kinematic body put
  // somewhere by code (a reset, a teleport) shows a jump of metres in one step: not a motion a
  // player rides, so it is not taken over.
  if (!standing || isJumping) return;
  carried = glm::vec3(0);
  eng::Rigidbody* ground = groundBody.get();
  if (!ground || !ground->isKinematic() || !ground->object().activeInHierarchy()) return;
  const glm::vec3 v = ground->PointVelocity(transform().position());
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && glm::length(v) <= kMaxCarrySpeed) carried = v;
}

void ButtonPlayerController::Move(float dt) {
  eng::Rigidbody* body = rb.get();
  Carry();
  float sideways = isLeftPressed ? -horizontalSpeed : (isRightPressed ? horizontalSpeed : 0.f);
  glm::vec3 v = body->velocity();
  float z;
  if (isGrounded && !isJumping) {
    float target = 0, step = forwardDeceleration * dt;
    if (isForwardPressed) {
      target = maxForwardSpeed;
      step = forwardAcceleration * dt;
    } else if (isBackwardPressed) {
      target = -0.5f * maxForwardSpeed;
      step = forwardAcceleration * dt;
    }
    currentForwardSpeed = eng::MoveTowards(currentForwardSpeed, target, step);
    z = currentForwardSpeed + carried.z;
    // On a moving body the player sinks with it (else a platform going down leaves the player
    // hovering above it), but no faster than gravity pulls: a floor that drops away faster falls
    // out from under the player. A rising or level body lifts or holds the player by contact.
    if (standing && groundBody && carried.y < 0) {
      eng::PhysicsWorld* world = eng::PhysicsWorld::Of(engine());
      const float g = world ? world->gravity().y : -9.81f;
      v.y = std::max(std::min(v.y, carried.y), v.y + g * dt);
    }
  } else {
    z = v.z;  // holds the carried z since the jump
  }
  body->SetVelocity({sideways + carried.x, v.y, z});
}

void ButtonPlayerController::Rotate(float dt) {
  float yaw;
  if (isRightPressed && !isLeftPressed) yaw = 90;
  else if (isLeftPressed && !isRightPressed) yaw = -90;
  else if (isBackwardPressed) yaw = isForwardPressed ? 0.f : 180.f;
  else if (isForwardPressed) yaw = 0;
  else if (currentForwardSpeed > 0.1f) yaw = 0;
  else return;
  eng::Rigidbody* body = rb.get();
  glm::quat target = eng::EulerToQuat({0, yaw, 0});
  float t = std::clamp(rotationSpeed * dt, 0.f, 1.f);
  body->MoveRotation(eng::Slerp(body->rotation(), target, t));
}

void ButtonPlayerController::ExtraGravity(float dt) {
  if (isGrounded) return;
  eng::Rigidbody* body = rb.get();
  eng::PhysicsWorld* world = eng::PhysicsWorld::Of(engine());
  float g = world ? world->gravity().y : -9.81f;
  glm::vec3 v = body->velocity();
  if (v.y < 0) v.y += g * (fallMultiplier - 1) * dt;
  else if (v.y > 0) v.y += g * (gravityMultiplier - 1) * dt;
  else return;
  body->SetVelocity(v);
}

void ButtonPlayerController::ClampLateral() {
  glm::vec3 p = transform().position();
  float x = p.x < leftBoundary ? leftBoundary : (p.x > rightBoundary ? rightBoundary : p.x);
  if (x == p.x) return;
  transform().SetPosition({x, p.y, p.z});
  eng::Rigidbody* body = rb.get();
  glm::vec3 v = body->velocity();
  // Only sideways speed out past the bound stops. The pose the physics writes back can sit a
  // hair past the bound after the player reached it; stopping inward speed too would pin the
  // player to the edge, unable to steer back.
  const bool outward = (p.x < leftBoundary && v.x < 0) || (p.x > rightBoundary && v.x > 0);
  if (outward) body->SetVelocity({0, v.y, v.z});
}

void ButtonPlayerController::UpdateAnimation() {
  eng::Animator* a = animator.get();
  if (!a) return;
  bool moving = std::fabs(currentForwardSpeed) > 0.1f || isLeftPressed || isRightPressed;
  a->SetBool(idleAnimParam, !moving && !isJumping && isGrounded);
  a->SetBool(walkAnimParam, moving && isGrounded);
  a->SetBool(jumpAnimParam, isJumping);
  if (GameAudio::SoundManager* sound = GameAudio::SoundManager::Instance()) {
    if (moving && isGrounded) {
      if (!sound->IsPlaying("Walk")) sound->Play("Walk");
    } else if (sound->IsPlaying("Walk")) {
      sound->Stop("Walk");
    }
  }
}

void ButtonPlayerController::FollowCamera() {
  eng::Camera* cam = playerCamera.get();
  if (!cam) return;
  const float dt = engine().time().deltaTime;
  eng::Transform& ct = cam->transform();
  glm::vec3 c = ct.position();
  glm::vec3 p = transform().position();
  if (cameraFollowHorizontal) c.x = eng::SmoothDamp(c.x, p.x + cameraOffset.x, cameraVelocityX, cameraXSmoothTime, dt);
  if (cameraFollowVertical) c.y = p.y + cameraOffset.y;
  c.z = eng::SmoothDamp(c.z, p.z + cameraOffset.z, cameraVelocityZ, cameraZSmoothTime, dt);
  ct.SetPosition(c);
  ct.SetRotation(eng::EulerToQuat({cameraXRotation, 0, 0}));
  cam->SetFieldOfView(cameraFOV);
}

void ButtonPlayerController::SnapCameraToPlayer() {
  eng::Camera* cam = playerCamera.get();
  if (!cam) return;
  eng::Transform& ct = cam->transform();
  glm::vec3 c = ct.position();
  glm::vec3 p = transform().position();
  ct.SetPosition({cameraFollowHorizontal ? p.x + cameraOffset.x : c.x, cameraFollowVertical ? p.y + cameraOffset.y : c.y,
                  p.z + cameraOffset.z});
  cameraVelocityX = cameraVelocityZ = 0;
}

void ButtonPlayerController::ResetState() {
  currentForwardSpeed = 0;
  carried = glm::vec3(0);
  groundBody = eng::Ref<eng::Rigidbody>();  // the player is put back: the last ground no longer carries it
  isJumping = false;
  coyoteTimeCounter = 0;
  fallTimeCounter = 0;
  isForwardPressed = isBackwardPressed = isLeftPressed = isRightPressed = false;
  isButtonForwardPressed = isButtonBackwardPressed = isButtonLeftPressed = isButtonRightPressed = false;
  if (eng::Rigidbody* body = rb.get()) {
    body->SetVelocity(glm::vec3(0));
    body->SetAngularVelocity(glm::vec3(0));
    body->MoveRotation(glm::quat(1, 0, 0, 0));
  }
  if (eng::Animator* a = animator.get()) {
    a->SetBool(idleAnimParam, true);
    a->SetBool(walkAnimParam, false);
    a->SetBool(jumpAnimParam, false);
  }
}

void ButtonPlayerController::TeleportTo(glm::vec3 position) {
  if (eng::Rigidbody* body = rb.get()) {
    body->SetVelocity(glm::vec3(0));
    body->SetAngularVelocity(glm::vec3(0));
  }
  transform().SetPosition(position);
}
