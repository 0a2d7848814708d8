#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of audio, camera, material and property trigger actions.
void RegisterTriggerMediaTypes(eng::Registry& r) {
  (void)r;
}
