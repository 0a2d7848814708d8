#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of the physics-driven trigger actions and routes.
void RegisterTriggerPhysicsTypes(eng::Registry& r) {
  (void)r;
}
