#pragma once
// Passes an object's pointer presses and releases on to listeners, for widgets that act while
// they are held (steering buttons).
//
// Designers list entries in the scene file, each a phase and the calls to make:
//   "entries": [{"phase": "PointerDown", "calls": [{"target": 4, "method": "MoveLeft"}]},
//               {"phase": "PointerUp", "calls": [{"target": 4, "method": "StopMoving"}]}]
// Code adds listeners with Add. A press that lands on the object (or on a child without
// pointer handlers of its own) runs the PointerDown entries; the release of that same pointer
// runs the PointerUp entries even when it happens elsewhere; Click entries run when the release
// lands on the object. Entries run in list order, then code listeners in the order added.
#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/input/pointer.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_part.h"

namespace eng {

enum class UiPointerPhase { PointerDown, PointerUp, Click };

class UiPointerRelay : public UiPart, public PointerHandler {
 public:
  struct Entry {
    UiPointerPhase phase = UiPointerPhase::PointerDown;
    UiEvent<> calls;
    static void Reflect(TypeBuilder<Entry>& t) {
      t.Field("phase", &Entry::phase);
      t.Field("calls", &Entry::calls);
    }
  };

  UiPointerRelay() : UiPart(Kind::Other) {}
  static void Reflect(TypeBuilder<UiPointerRelay>& t);

  std::vector<Entry> entries;

  // Code listeners; with an owner, dropped once the owner is freed.
  EventToken Add(UiPointerPhase phase, std::function<void(const PointerEvent&)> fn,
                 const Handleable* owner = nullptr);
  void Remove(UiPointerPhase phase, EventToken token);
  // Removes the code listeners of every phase; the entries stay.
  void RemoveAllListeners();

  void OnPointerDown(const PointerEvent& e) override { Run(UiPointerPhase::PointerDown, e); }
  void OnPointerUp(const PointerEvent& e) override { Run(UiPointerPhase::PointerUp, e); }
  void OnPointerClick(const PointerEvent& e) override { Run(UiPointerPhase::Click, e); }

 private:
  void Run(UiPointerPhase phase, const PointerEvent& e);
  Event<const PointerEvent&> listeners_[3];
};

}  // namespace eng

ENG_ENUM(eng::UiPointerPhase, {eng::UiPointerPhase::PointerDown, "PointerDown"},
         {eng::UiPointerPhase::PointerUp, "PointerUp"}, {eng::UiPointerPhase::Click, "Click"});
