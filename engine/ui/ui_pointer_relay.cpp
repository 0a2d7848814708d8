#include "engine/ui/ui_pointer_relay.h"

namespace eng {

void UiPointerRelay::Reflect(TypeBuilder<UiPointerRelay>& t) {
  t.Menu("UI/Pointer Relay");
  t.Field("entries", &UiPointerRelay::entries);
}

static size_t PhaseIndex(UiPointerPhase p) {
  auto i = static_cast<size_t>(p);
  return i < 3 ? i : 0;
}

EventToken UiPointerRelay::Add(UiPointerPhase phase, std::function<void(const PointerEvent&)> fn,
                               const Handleable* owner) {
  return listeners_[PhaseIndex(phase)].Subscribe(std::move(fn), owner);
}

void UiPointerRelay::Remove(UiPointerPhase phase, EventToken token) { listeners_[PhaseIndex(phase)].Unsubscribe(token); }

void UiPointerRelay::RemoveAllListeners() {
  for (auto& l : listeners_) l.Clear();
}

void UiPointerRelay::Run(UiPointerPhase phase, const PointerEvent& e) {
  Ref<UiPointerRelay> self(this);
  // An entry's call may change the entry list: walk by index over a bound taken now.
  const size_t n = entries.size();
  for (size_t i = 0; i < n && self && i < entries.size(); ++i)
    if (entries[i].phase == phase) {
      UiEvent<> calls = entries[i].calls;
      calls.Invoke();
    }
  if (self) listeners_[PhaseIndex(phase)].Invoke(e);
}

}  // namespace eng
