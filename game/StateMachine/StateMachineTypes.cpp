#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of data-driven state machines.
void RegisterStateMachineTypes(eng::Registry& r) {
  (void)r;
}
