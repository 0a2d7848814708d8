#include "Obstacles/WinGateTrigger.h"

#include "engine/physics/collider.h"

void WinGateTrigger::Reflect(eng::TypeBuilder<WinGateTrigger>& t) {
  t.State("winGate", &WinGateTrigger::winGate);
}

void WinGateTrigger::OnCreate() {
  // The first gate on this object or, walking up, on its parents (active or not).
  winGate = object().GetComponentInParent<WinGate>(/*includeInactive=*/true);
}

void WinGateTrigger::OnTriggerEnter(eng::Collider& other) {
  WinGate* gate = winGate.get();
  if (gate && gate->PlayerLayer().Contains(other.object().layer())) gate->OnPlayerEnterTrigger();
}
