#pragma once
// The input module: keys held, pressed and released this frame, the raw axes, mouse and touch
// pointers, and scripted input.
//
// At the start of every frame (the module's PollInput) the module
//   1. drops pointers released in the previous frame and clears the this-frame flags,
//   2. runs the event pump (the window backend feeds keyboard, mouse and touch events through
//      KeyEvent / PointerDown / PointerMove / PointerUp from inside it),
//   3. plays the scripted events that have come due.
// Everything after that in the frame sees one consistent state. A key pressed and released
// within one frame reads as pressed and released (not held) for that frame.
//
// Pointer delivery: a press is hit-tested through the installed PointerRouter (the widget
// layer); the handlers found get OnPointerDown, and the same object gets OnPointerUp when that
// pointer is released (see pointer.h). Without a router, real pointers update state only.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input_script.h"
#include "engine/input/keys.h"
#include "engine/input/pointer.h"

namespace eng {

class Input : public EngineModule {
 public:
  explicit Input(Engine& engine);
  ~Input() override;

  // ---- keys and axes ----
  bool Held(Key key) const;
  bool Pressed(Key key) const;   // went down this frame
  bool Released(Key key) const;  // went up this frame
  // The back key (Escape on a keyboard, the back button on a phone) went down this frame.
  bool BackPressed() const { return Pressed(Key::Escape); }
  // -1, 0 or 1. "Horizontal": Left/A and Right/D; "Vertical": Down/S and Up/W. Opposite keys
  // cancel out. An unknown axis name reads 0 and is reported once as an error.
  float AxisRaw(std::string_view axis) const;

  // ---- pointers ----
  // Pointers down now or released this frame, in the order they went down.
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* FindPointer(int id) const;
  glm::vec2 mousePosition() const { return mousePosition_; }
  bool MouseHeld() const;

  // ---- backend side (the window; tests) ----
  // Runs at step 2 of every PollInput. The window installs it; a null function removes it.
  void SetEventPump(std::function<void()> pump) { pump_ = std::move(pump); }
  // The widget layer's event system; null removes it. The router must outlive its installation.
  void SetPointerRouter(PointerRouter* router) { router_ = router; }
  PointerRouter* pointerRouter() const { return router_; }
  void KeyEvent(Key key, bool down);
  void PointerDown(int id, glm::vec2 screenPoint);
  void PointerMove(int id, glm::vec2 screenPoint);
  void PointerUp(int id, glm::vec2 screenPoint);
  void MouseMoved(glm::vec2 screenPoint) { mousePosition_ = screenPoint; }
  // Presses pointer `id` directly on an object, bypassing the hit test (scripted input).
  void PointerDownOn(int id, Object& target);

  // ---- scripted input ----
  // Loads a script (see input_script.h) to play from now on, replacing any earlier one. Bad lines
  // are logged as errors naming the line and skipped. False when the file cannot be read.
  bool LoadScriptFile(const std::string& file);
  void LoadScript(std::string_view text, const std::string& fileName);
  // All scripted events have been played.
  bool scriptFinished() const { return nextEvent_ >= script_.events().size() && deferred_.empty(); }

  void PollInput() override;

  // ---- shorthands for game code: the current engine's input module ----
  // Read as "nothing held" when there is no engine or no input module.
  static Input* Current();
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static float GetAxisRaw(std::string_view axis);

 private:
  struct Deferred {  // the release half of key-press and click, played on the next frame
    bool isKey = true;
    Key key = Key::None;
    int pointerId = 0;
  };
  Pointer* Find(int id);
  void PlayScript();
  void Play(const ScriptEvent& e);
  void Release(Pointer& p, bool landsOnPressTarget, Object* hit);
  // The nearest object at or above `start` with an enabled PointerHandler on an active object.
  static Object* HandlerObject(Object* start);
  enum class Phase { Down, Up, Click };
  void Deliver(Object& target, Phase phase, const PointerEvent& e);

  Engine& engine_;
  uint8_t held_[kKeyCount] = {};
  uint8_t pressed_[kKeyCount] = {};
  uint8_t released_[kKeyCount] = {};
  std::vector<Pointer> pointers_;
  glm::vec2 mousePosition_{0};
  std::function<void()> pump_;
  PointerRouter* router_ = nullptr;

  InputScript script_;
  size_t nextEvent_ = 0;
  std::vector<Deferred> deferred_;
  std::vector<Deferred> due_;  // last frame's deferred halves while they play
  // Snapshots of the handlers an event goes to; a handler's own events stack theirs on top.
  std::vector<Ref<Component>> handlerScratch_;
  std::vector<std::pair<int, std::string>> scriptFingers_;  // pointer id, path it went down on
  int nextScriptPointer_ = kFirstScriptPointer;
  mutable std::set<std::string, std::less<>> reportedAxes_;
};

}  // namespace eng
