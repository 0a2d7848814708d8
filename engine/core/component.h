#pragma once
// The base of every behaviour attached to an object.
//
// Hooks (all called by the engine only, on the main thread):
//   OnCreate       once, when the component first exists on an active object (inside
//                  AddComponent, during a scene load or template instantiation, or when its
//                  object is activated for the first time). All creation hooks of a loaded
//                  scene or template run before any first-frame hook.
//   OnEnable       each time the component becomes enabled on an active object.
//   OnDisable      each time it stops being so (also right before destruction).
//   OnFirstFrame   once, before its first OnFrame, at the start point of the frame loop.
//   OnFrame        every frame; OnPhysicsStep every fixed physics step; OnAfterFrame every
//                  frame after all OnFrame hooks, routines and tweens.
//   OnDestroy      once, when the engine frees it (end of frame, or an immediate destroy).
//   Contacts       OnTriggerEnter/Stay/Exit and OnCollisionEnter/Stay/Exit (3D and 2D),
//                  delivered after the physics step that found them.
//   OnPause/OnFocus when the application pauses or loses focus; OnValidate after loading.
// A component may destroy anything, create objects and add components from any hook; such
// changes never disturb the walk in progress.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace eng {

class Collider;
struct Collision;
class Collider2D;
struct Collision2D;
class Routine;
struct RoutineHandle;

class Component : public Handleable {
 public:
  Component() = default;
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  Engine& engine() const { return object_->engine(); }
  const TypeInfo* type() const { return type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
  bool destroyRequested() const { return destroyRequested_ || object_->destroyRequested(); }

  // Routines bound to this component. The first step runs inside StartRoutine. A routine ends
  // when it returns, is stopped, or its component is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Calls a registered method of this component by name after `delay` seconds (scaled time
  // unless `unscaled`). Several calls may be pending at once; they die with the component.
  void Invoke(std::string_view method, float delay, bool unscaled = false);
  void CancelInvoke(std::string_view method = {});  // empty name cancels all
  bool IsInvoking(std::string_view method = {}) const;

  // Engine hooks. Overrides may be public or protected.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() { hookUnused_ |= kFrameBit; }
  virtual void OnPhysicsStep() { hookUnused_ |= kPhysicsBit; }
  virtual void OnAfterFrame() { hookUnused_ |= kAfterBit; }
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerStay2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnFocus(bool /*focused*/) {}
  virtual void OnValidate() {}

 private:
  friend class Engine;
  friend class Object;
  // The base per-frame hooks mark themselves unused on their first call, so the engine stops
  // calling hooks a class never overrode.
  static constexpr uint8_t kFrameBit = 1, kPhysicsBit = 2, kAfterBit = 4;

  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;     // OnCreate ran
  bool enableSent_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;     // OnFirstFrame ran
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  bool destroyed_ = false;  // OnDestroy ran
  uint8_t hookUnused_ = 0;
  int listIndex_[3] = {-1, -1, -1};
};

}  // namespace eng
