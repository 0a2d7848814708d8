#include "game/Registration.h"

#include "TriggerSystem/Actions/PhysicsAction.h"
#include "TriggerSystem/Actions/PhysicsTransformAction.h"
#include "TriggerSystem/Actions/RouteAction.h"
#include "engine/core/registry.h"

// Registers the component and record types of the physics-driven trigger actions and routes.
void RegisterTriggerPhysicsTypes(eng::Registry& r) {
  r.Register<TriggerSystem::PhysicsTransformAction>("PhysicsTransformAction");
  r.Register<TriggerSystem::PhysicsAction>("PhysicsAction");
  r.Register<TriggerSystem::RoutePoint>("RoutePoint");
  r.Register<TriggerSystem::RouteAction>("RouteAction");
}
