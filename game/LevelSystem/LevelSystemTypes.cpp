#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of player experience levels.
void RegisterLevelSystemTypes(eng::Registry& r) {
  (void)r;
}
