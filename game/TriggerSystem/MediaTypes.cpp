#include "game/Registration.h"

#include "TriggerSystem/Actions/AudioAction.h"
#include "TriggerSystem/Actions/CameraAction.h"
#include "TriggerSystem/Actions/MaterialAction.h"
#include "TriggerSystem/Actions/PropertyAction.h"
#include "engine/core/registry.h"

// Registers the component and record types of audio, camera, material and property trigger actions.
void RegisterTriggerMediaTypes(eng::Registry& r) {
  r.Register<TriggerSystem::AudioAction>("AudioAction");
  r.Register<TriggerSystem::CameraAction>("CameraAction");
  r.Register<TriggerSystem::MaterialAction>("MaterialAction");
  r.Register<TriggerSystem::PropertyAction>("PropertyAction");
}
