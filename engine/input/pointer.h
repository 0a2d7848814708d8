#pragma once
// Pointers (mouse and fingers) and the two interfaces through which the widget layer takes part
// in pointer delivery.
//
// Screen points are in pixels of the window's drawable area, origin at the bottom-left corner,
// y up (the renderer's convention too).
#include <glm/glm.hpp>

#include "engine/core/handle.h"

namespace eng {

class Object;

// The mouse is pointer 0; fingers get ids from kFirstTouchPointer on; scripted presses get ids from
// kFirstScriptPointer on. An id is reused only after its pointer has been released.
inline constexpr int kMousePointer = 0;
inline constexpr int kFirstTouchPointer = 1;
inline constexpr int kFirstScriptPointer = 1000;

struct Pointer {
  int id = kMousePointer;
  glm::vec2 position{0};       // where it is now
  glm::vec2 pressPosition{0};  // where it went down
  glm::vec2 delta{0};          // movement since the previous frame
  bool held = false;           // down now
  bool pressed = false;        // went down this frame
  bool released = false;       // went up this frame (it is dropped at the start of the next one)
  // The object that received this pointer's press: it also receives the release, wherever the
  // pointer is by then. Null when the press landed on nothing that handles pointers.
  Ref<Object> pressTarget;
};

struct PointerEvent {
  int pointerId = kMousePointer;
  glm::vec2 position{0};
  Object* target = nullptr;  // the object whose handlers are being called
};

// Implemented by components that react to pointers (buttons, pointer-event relays...). A component
// receives OnPointerDown when a press lands on its object (or on a descendant without handlers of
// its own), OnPointerUp when that same pointer is released (even if it has moved off), and
// OnPointerClick right after OnPointerUp when the release lands on the same object. Down and click
// go only to enabled components of active objects; up goes to any that is still alive.
// Handlers may create, destroy and re-parent objects freely.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

// Installed by the widget layer's event system: it knows what is drawn where.
class PointerRouter {
 public:
  virtual ~PointerRouter() = default;
  // The topmost object under a screen point that takes pointers, or null. Delivery then walks up
  // from it to the nearest object with a PointerHandler.
  virtual Object* HitTest(glm::vec2 screenPoint) = 0;
  // Where on screen an object sits (its centre), used as the position of scripted presses.
  // False when the router cannot tell; the position is then (0, 0).
  virtual bool ScreenPointOf(const Object& /*object*/, glm::vec2& /*point*/) { return false; }
};

}  // namespace eng
