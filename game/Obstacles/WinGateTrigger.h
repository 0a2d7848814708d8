#pragma once
// The trigger collider in front of a gate's doors: asks the gate above it to open when an
// object on the gate's player layers enters. Without a gate on its own object or a parent it
// does nothing.
#include "Obstacles/WinGate.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

class WinGateTrigger : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<WinGateTrigger>& t);

  WinGate* Gate() const { return winGate.get(); }

  void OnCreate() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Ref<WinGate> winGate;  // found on creation
};
