#include "game/Registration.h"

#include "TriggerSystem/Actions/EventAction.h"
#include "TriggerSystem/Actions/SceneObjectAction.h"
#include "TriggerSystem/Core/TriggerCondition.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "TriggerSystem/Core/WiringLoops.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"

// Registers the component and record types of trigger conditions, sequences, event and scene-object actions.
void RegisterTriggerFlowTypes(eng::Registry& r) {
  r.Register<TriggerSystem::TriggerEventData>("TriggerEventData");
  r.Register<TriggerSystem::TriggerCondition>("TriggerCondition");
  r.Register<TriggerSystem::TriggerStage>("TriggerStage");
  r.Register<TriggerSystem::TriggerSequence>("TriggerSequence");
  r.Register<TriggerSystem::EventAction>("EventAction");
  r.Register<TriggerSystem::SceneObjectAction>("SceneObjectAction");
  eng::AddWiringCheck("trigger wiring loops", &TriggerSystem::FindWiringLoops);
}
