#pragma once
// Finds the wiring loops of a built level, template or scene that `--validate` can see without
// playing it: chains of firings (or resets) that lead back to where they started within one
// call, so that a firing would never end. At run time the engine's call chain stops such a loop
// with an error (engine/core/event_list.h); this names it before the level is played.
//
// What counts as one step of a chain, each at once inside the call before it:
//   - a trigger source fires (resets) each of its targets; a condition fires its targets and
//     resets its watched actions;
//   - an action that executes at once raises its event to the AnyTriggered conditions watching
//     it; an event action runs its onTriggered and onTriggeredWithData calls (its onReset calls
//     when reset): FireTrigger, ManualTrigger (of a Manual source), ResetTrigger, OnTriggered,
//     OnTriggerReset, CheckCondition, ManualCheck, ResetCondition and the debug firings.
// A chain ends at what cannot be entered again while it runs: a source, condition or action with
// triggerOnce (for firings), an action with a delay, a sequence (a running sequence ignores a
// restart), and delayed calls.
#include <string>
#include <vector>

namespace eng {
class Object;
}

namespace TriggerSystem {

// Adds one warning line per loop found in what was built from `file`.
void FindWiringLoops(const std::string& file, const std::vector<eng::Object*>& roots,
                     std::vector<std::string>& warnings);

}  // namespace TriggerSystem
