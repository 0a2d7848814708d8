/*
 * Turns key and pointer events, live or scripted, into per-frame state that callers can poll and
 * into calls on pointer handlers. PollInput starts a frame: it clears the old flags, then runs the
 * pump, then plays the script, and clearing any later would wipe out what those two had just
 * recorded. A press picks its handler object once and stores it in the Pointer; Release sends the
 * up and perhaps a click to that stored object. The second half of a scripted key-press or click
 * waits in deferred_ for the next PollInput.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/files.h"

namespace eng {

// Room kept for the pointers, deferred releases and handlers of a busy frame, so that input
// during play allocates nothing.
constexpr size_t kRoomForEvents = 16;

Input::Input(Engine& engine) : engine_(engine) {
  pointers_.reserve(kRoomForEvents);
  deferred_.reserve(kRoomForEvents);
  due_.reserve(kRoomForEvents);
  handlerScratch_.reserve(kRoomForEvents);
}
Input::~Input() = default;

// A value at or past kKeyCount falls back to slot 0, the slot of Key::None, so the flag arrays are
// never indexed out of bounds.
static size_t KeyIndex(Key k) {
  auto i = static_cast<size_t>(k);
  return i < static_cast<size_t>(kKeyCount) ? i : 0;
}

bool Input::Held(Key key) const {
  return key != Key::None && held_[KeyIndex(key)];
}
bool Input::Pressed(Key key) const {
  return key != Key::None && pressed_[KeyIndex(key)];
}
bool Input::Released(Key key) const {
  return key != Key::None && released_[KeyIndex(key)];
}

float Input::AxisRaw(std::string_view axis) const {
  // Two keys on the same side count once: Left and A together give -1, not -2, and adding D brings
  // the result to 0.
  auto pair = [&](Key neg1, Key neg2, Key pos1, Key pos2) {
    float v = 0;
    if (Held(pos1) || Held(pos2)) v += 1;
    if (Held(neg1) || Held(neg2)) v -= 1;
    return v;
  };
  if (axis == "Horizontal") return pair(Key::Left, Key::A, Key::Right, Key::D);
  if (axis == "Vertical") return pair(Key::Down, Key::S, Key::Up, Key::W);
  // The set's std::less<> lets it be searched with the string_view itself, so a string is built
  // only the first time a name is unknown.
  if (reportedAxes_.find(axis) == reportedAxes_.end()) {
    reportedAxes_.emplace(axis);
    Log::Error("Input axis \"" + std::string(axis) + "\" is not set up (known: Horizontal, Vertical)");
  }
  return 0;
}

// The result points into pointers_, so it must not be kept across a new press or the next
// PollInput, which add and erase elements.
const Pointer* Input::FindPointer(int id) const {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

Pointer* Input::Find(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Input::MouseHeld() const {
  const Pointer* p = FindPointer(kMousePointer);
  return p && p->held;
}

// Only a change of state sets a flag: a repeated down for a held key does not read as pressed
// again, and an up for a key that is not held is ignored.
void Input::KeyEvent(Key key, bool down) {
  if (key == Key::None) return;
  size_t i = KeyIndex(key);
  if (down && !held_[i]) {
    held_[i] = 1;
    pressed_[i] = 1;
  } else if (!down && held_[i]) {
    held_[i] = 0;
    released_[i] = 1;
  }
}

// Climbs from o through its parents, stepping over inactive objects and over components that are
// disabled or about to be destroyed. A null o gives null, so the result of a missed hit test can
// be passed straight in.
Object* Input::HandlerObject(Object* o) {
  for (; o; o = o->parent()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled() && !c->destroyRequested())
        return o;
  }
  return nullptr;
}

void Input::Deliver(Object& target, Phase phase, const PointerEvent& e) {
  // Handlers may add, remove or destroy components and objects: walk a snapshot of weak handles.
  const size_t first = handlerScratch_.size();
  for (auto& c : target.components())
    if (dynamic_cast<PointerHandler*>(c.get())) handlerScratch_.emplace_back(c.get());
  // handlerScratch_ works as a stack. If this call's snapshot is slots 0 to 2, a press made by one
  // of its handlers stacks its own from slot 3 and removes them before returning. The loop uses
  // indices because such a nested call may reallocate the vector.
  const size_t end = handlerScratch_.size();
  Ref<Object> self(&target);
  for (size_t i = first; i < end; ++i) {
    Component* c = handlerScratch_[i].get();
    // An earlier handler in this loop may have destroyed this component or the whole object; the
    // weak handles then read null.
    if (!c || !self) continue;
    // Checked again for each handler, since an earlier one may have disabled it. Up is exempt so
    // that a component that saw the press can still end it.
    if (phase != Phase::Up && !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    PointerEvent ev = e;
    ev.target = self.get();
    switch (phase) {
      case Phase::Down:
        h->OnPointerDown(ev);
        break;
      case Phase::Up:
        h->OnPointerUp(ev);
        break;
      case Phase::Click:
        h->OnPointerClick(ev);
        break;
    }
  }
  handlerScratch_.erase(handlerScratch_.begin() + static_cast<std::ptrdiff_t>(first), handlerScratch_.end());
}

void Input::PointerDown(int id, glm::vec2 point) {
  // A second down for a held pointer counts as a move, so the press target stays and no second
  // OnPointerDown is sent.
  if (Pointer* existing = Find(id); existing && existing->held) return PointerMove(id, point);
  if (id == kMousePointer) mousePosition_ = point;
  Object* hit = router_ ? HandlerObject(router_->HitTest(point)) : nullptr;
  Pointer p;
  p.id = id;
  p.position = p.pressPosition = point;
  p.held = p.pressed = true;
  p.pressTarget = hit;
  // A pointer released earlier this frame under the same id makes way for the new press.
  pointers_.erase(
      std::remove_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == id; }),
      pointers_.end());
  // Stored before delivery, so a handler that asks for this pointer already finds it held.
  pointers_.push_back(p);
  if (hit) Deliver(*hit, Phase::Down, {id, point, hit});
}

// Works without a router, with the point left at (0, 0). The position is that of target, while the
// press goes to the nearest handler at or above it, which may be a parent.
void Input::PointerDownOn(int id, Object& target) {
  glm::vec2 point{0};
  if (router_) router_->ScreenPointOf(target, point);
  Object* handler = HandlerObject(&target);
  pointers_.erase(
      std::remove_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == id; }),
      pointers_.end());
  Pointer p;
  p.id = id;
  p.position = p.pressPosition = point;
  p.held = p.pressed = true;
  p.pressTarget = handler;
  pointers_.push_back(p);
  if (handler) Deliver(*handler, Phase::Down, {id, point, handler});
}

void Input::PointerMove(int id, glm::vec2 point) {
  if (id == kMousePointer) mousePosition_ = point;
  Pointer* p = Find(id);
  if (!p || !p->held) return;
  // Several moves in one frame add up: from x 10 to 12 and then to 15 gives a delta of 5.
  p->delta += point - p->position;
  p->position = point;
}

// The flags change before any handler runs, so handlers see the pointer as up. Scripted releases
// pass landsOnPressTarget as true and need no hit test; PointerUp passes the object found under
// the release point, and a click follows only if it is the press target.
void Input::Release(Pointer& p, bool landsOnPressTarget, Object* hit) {
  p.held = false;
  p.released = true;
  int id = p.id;
  glm::vec2 point = p.position;
  Object* target = p.pressTarget.get();
  if (!target) return;
  // `p` may move in memory if a handler presses a pointer; it is not touched after this.
  Deliver(*target, Phase::Up, {id, point, target});
  Ref<Object> t(target);
  if (t && (landsOnPressTarget || hit == target)) Deliver(*t, Phase::Click, {id, point, t.get()});
}

void Input::PointerUp(int id, glm::vec2 point) {
  Pointer* p = Find(id);
  if (!p || !p->held) return;
  // Moves first, so that the release point is included in the position and delta and is what the
  // handlers receive.
  PointerMove(id, point);
  // Resolved to a handler object just as the press was, so the two compare equal when a press on a
  // button's label ends on the button's icon.
  Object* hit = router_ ? HandlerObject(router_->HitTest(point)) : nullptr;
  Release(*p, false, hit);
}

bool Input::LoadScriptFile(const std::string& file) {
  std::string text, reason;
  bool missing = false;
  if (!ReadWholeFile(file, &text, &reason, &missing)) {
    Log::Error("Cannot read input script " + file + " (" + (missing ? "no such file" : reason) + ")");
    // The script loaded before, if any, stays in place and keeps playing.
    return false;
  }
  LoadScript(text, file);
  return true;
}

void Input::LoadScript(std::string_view text, const std::string& fileName) {
  std::vector<std::string> errors;
  script_ = InputScript::Parse(text, fileName, errors);
  for (auto& e : errors) Log::Error(e);
  nextEvent_ = 0;
  // Events are timed from the start of the run, so any already past play on the next frame.
}

void Input::PollInput() {
  pointers_.erase(
      std::remove_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.released; }),
      pointers_.end());
  for (auto& p : pointers_) {
    p.pressed = false;
    p.delta = glm::vec2(0);
  }
  std::fill(std::begin(pressed_), std::end(pressed_), 0);
  std::fill(std::begin(released_), std::end(released_), 0);
  if (pump_) pump_();
  PlayScript();
}

void Input::PlayScript() {
  // The release halves of last frame's key-press and click events.
  // The two lists trade buffers, so both keep their room.
  due_.clear();
  // Empties deferred_ before new events play, so a key-press played below is released on the next
  // call and not in this one.
  due_.swap(deferred_);
  for (auto& d : due_) {
    if (d.isKey) {
      KeyEvent(d.key, false);
    } else if (Pointer* p = Find(d.pointerId); p && p->held) {
      Release(*p, true, nullptr);
    }
  }
  // The small margin absorbs rounding: an event at 0.5 still plays on a frame whose time came out
  // as 0.4999995.
  const double now = engine_.time().unscaledTime + 1e-6;
  const auto& events = script_.events();
  while (nextEvent_ < events.size() && events[nextEvent_].time <= now) Play(events[nextEvent_++]);
}

void Input::Play(const ScriptEvent& e) {
  switch (e.verb) {
    case ScriptVerb::KeyDown:
      KeyEvent(e.key, true);
      return;
    case ScriptVerb::KeyUp:
      KeyEvent(e.key, false);
      return;
    case ScriptVerb::KeyPress:
      KeyEvent(e.key, true);
      deferred_.push_back({true, e.key, 0});
      return;
    case ScriptVerb::PointerUp: {
      // Fingers are appended as they go down, so the first match is the oldest: with pointers 1000
      // and 1001 on one path, 1000 goes up first.
      auto it = std::find_if(scriptFingers_.begin(), scriptFingers_.end(),
                             [&](const auto& f) { return f.second == e.path; });
      if (it == scriptFingers_.end()) {
        Log::Error(script_.Where(e) + ": pointer-up on \"" + e.path + "\", where no pointer is down");
        return;
      }
      // Copied out because the erase below invalidates the iterator.
      int id = it->first;
      scriptFingers_.erase(it);
      if (Pointer* p = Find(id); p && p->held) Release(*p, true, nullptr);
      return;
    }
    case ScriptVerb::PointerDown:
    case ScriptVerb::Click: {
      // The path is looked up when the event plays, not when the script loads, so it may name an
      // object created in between.
      Object* target = engine_.FindObjectByPath(e.path);
      if (!target) {
        Log::Error(script_.Where(e) + ": no object at path \"" + e.path + "\"");
        return;
      }
      int id = nextScriptPointer_;
      // Starts over at kFirstScriptPointer rather than overflowing the int, which also keeps clear
      // of the mouse and the lower touch ids.
      nextScriptPointer_ = nextScriptPointer_ == INT_MAX ? kFirstScriptPointer : nextScriptPointer_ + 1;
      PointerDownOn(id, *target);
      if (e.verb == ScriptVerb::Click)
        deferred_.push_back({false, Key::None, id});
      else
        scriptFingers_.emplace_back(id, e.path);
      return;
    }
  }
}

// Nothing is cached: each shorthand below asks for the current engine again, so it follows a
// change of engine at its next call.
Input* Input::Current() {
  Engine* e = Engine::TryGet();
  return e ? e->GetModule<Input>() : nullptr;
}

bool Input::GetKey(Key key) {
  Input* in = Current();
  return in && in->Held(key);
}
bool Input::GetKeyDown(Key key) {
  Input* in = Current();
  return in && in->Pressed(key);
}
bool Input::GetKeyUp(Key key) {
  Input* in = Current();
  return in && in->Released(key);
}
float Input::GetAxisRaw(std::string_view axis) {
  Input* in = Current();
  return in ? in->AxisRaw(axis) : 0.f;
}

}  // namespace eng
