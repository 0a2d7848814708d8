#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of trigger conditions, sequences, event and scene-object actions.
void RegisterTriggerFlowTypes(eng::Registry& r) {
  (void)r;
}
