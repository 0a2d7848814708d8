/*
 * Registers the types behind conditional and staged triggering, and adds the wiring loop search to
 * the engine's asset checks. When the check runs, it searches what was built and passes each line
 * found on as a warning.
 */
#include "game/Registration.h"

#include "TriggerSystem/Actions/EventAction.h"
#include "TriggerSystem/Actions/SceneObjectAction.h"
#include "TriggerSystem/Core/TriggerCondition.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "TriggerSystem/Core/WiringLoops.h"
#include "engine/core/registry.h"
#include "engine/data/validate.h"

// Registers the component and record types of trigger conditions, sequences, event and scene-object actions.
void RegisterTriggerFlowTypes(eng::Registry& r) {
  r.Register<TriggerSystem::TriggerEventData>("TriggerEventData");
  r.Register<TriggerSystem::TriggerCondition>("TriggerCondition");
  r.Register<TriggerSystem::TriggerStage>("TriggerStage");
  r.Register<TriggerSystem::TriggerSequence>("TriggerSequence");
  r.Register<TriggerSystem::EventAction>("EventAction");
  r.Register<TriggerSystem::SceneObjectAction>("SceneObjectAction");
  eng::AddAssetCheck("trigger wiring loops", [](eng::AssetCheck& check) {
    std::vector<std::string> found;
    // Each built entry is searched with a graph of its own, so a loop is looked for only among the
    // roots of one entry, while the lines of all entries gather in one list.
    for (const eng::AssetCheck::Built& b : check.built()) TriggerSystem::FindWiringLoops(b.file, b.roots, found);
    for (std::string& line : found) check.Warning(std::move(line));
  });
}
