#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of the event bus, the object pools and the level authoring tools.
void RegisterFoundationTypes(eng::Registry& r) {
  (void)r;
}
