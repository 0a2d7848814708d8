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
//   OnBuiltAhead   once, when its scene has been built ahead of its load (Engine::PrepareSceneLoad)
//                  and waits for it, or the copy it is part of has been built ahead of the
//                  Instantiate that takes it (Engine::PrepareCopy); never in a plain build. No
//                  other hook has run: it may read its fields and the store, ask the engine to
//                  build copies ahead and work out what its own first use will need (a template's
//                  prepared build), nothing else.
// A component may destroy anything, create objects and add components from any hook; such
// changes never disturb the walk in progress.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace eng {

class Collider;
struct Collision;
class Collider2D;
struct Collision2D;
class Routine;
struct RoutineHandle;

// The contact hooks a component class overrides, one bit each. The physics worlds gather and
// report contacts only where a component on either side has a hook of that kind.
enum ContactHook : uint16_t {
  kTriggerEnterHook = 1 << 0,
  kTriggerStayHook = 1 << 1,
  kTriggerExitHook = 1 << 2,
  kCollisionEnterHook = 1 << 3,
  kCollisionStayHook = 1 << 4,
  kCollisionExitHook = 1 << 5,
  kTriggerEnter2DHook = 1 << 6,
  kTriggerStay2DHook = 1 << 7,
  kTriggerExit2DHook = 1 << 8,
  kCollisionEnter2DHook = 1 << 9,
  kCollisionStay2DHook = 1 << 10,
  kCollisionExit2DHook = 1 << 11,
  kAllContactHooks = (1 << 12) - 1,
};
constexpr uint16_t kTriggerHooks = kTriggerEnterHook | kTriggerStayHook | kTriggerExitHook;
constexpr uint16_t kCollisionHooks = kCollisionEnterHook | kCollisionStayHook | kCollisionExitHook;
constexpr uint16_t kTriggerHooks2D = kTriggerEnter2DHook | kTriggerStay2DHook | kTriggerExit2DHook;
constexpr uint16_t kCollisionHooks2D = kCollisionEnter2DHook | kCollisionStay2DHook | kCollisionExit2DHook;

template <class T>
constexpr uint16_t ContactHooksOf();  // below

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
  // The contact hooks (ContactHook bits) its class overrides.
  uint16_t contactHooks() const { return contactHooks_; }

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
  virtual void OnBuiltAhead() {}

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
  uint16_t contactHooks_ = kAllContactHooks;  // of its class; all for a class not known at compile time
  int listIndex_[3] = {-1, -1, -1};
};

namespace component_detail {
// Brings each contact hook of T into scope as it is declared: a pointer to it names the class
// that last overrode it, or Component when none did.
template <class T>
struct HookProbe : T {
  using T::OnCollisionEnter, T::OnCollisionStay, T::OnCollisionExit;
  using T::OnCollisionEnter2D, T::OnCollisionStay2D, T::OnCollisionExit2D;
  using T::OnTriggerEnter, T::OnTriggerStay, T::OnTriggerExit;
  using T::OnTriggerEnter2D, T::OnTriggerStay2D, T::OnTriggerExit2D;
};
}  // namespace component_detail

template <class T>
constexpr uint16_t ContactHooksOf() {
  static_assert(std::is_base_of_v<Component, T>);
  if constexpr (std::is_final_v<T>) {
    return kAllContactHooks;
  } else {
    using P = component_detail::HookProbe<T>;
    using C = Component;
    uint16_t bits = 0;
#define ENG_CONTACT_HOOK_BIT(hook, Arg, bit) \
  if (!std::is_same_v<decltype(&P::hook), void (C::*)(Arg)>) bits |= bit;
    ENG_CONTACT_HOOK_BIT(OnTriggerEnter, Collider&, kTriggerEnterHook)
    ENG_CONTACT_HOOK_BIT(OnTriggerStay, Collider&, kTriggerStayHook)
    ENG_CONTACT_HOOK_BIT(OnTriggerExit, Collider&, kTriggerExitHook)
    ENG_CONTACT_HOOK_BIT(OnCollisionEnter, const Collision&, kCollisionEnterHook)
    ENG_CONTACT_HOOK_BIT(OnCollisionStay, const Collision&, kCollisionStayHook)
    ENG_CONTACT_HOOK_BIT(OnCollisionExit, const Collision&, kCollisionExitHook)
    ENG_CONTACT_HOOK_BIT(OnTriggerEnter2D, Collider2D&, kTriggerEnter2DHook)
    ENG_CONTACT_HOOK_BIT(OnTriggerStay2D, Collider2D&, kTriggerStay2DHook)
    ENG_CONTACT_HOOK_BIT(OnTriggerExit2D, Collider2D&, kTriggerExit2DHook)
    ENG_CONTACT_HOOK_BIT(OnCollisionEnter2D, const Collision2D&, kCollisionEnter2DHook)
    ENG_CONTACT_HOOK_BIT(OnCollisionStay2D, const Collision2D&, kCollisionStay2DHook)
    ENG_CONTACT_HOOK_BIT(OnCollisionExit2D, const Collision2D&, kCollisionExit2DHook)
#undef ENG_CONTACT_HOOK_BIT
    return bits;
  }
}

}  // namespace eng
