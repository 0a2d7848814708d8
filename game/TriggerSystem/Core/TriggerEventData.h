#pragma once
// The record that travels with one firing of the trigger system.
//
// A firer makes one record per firing and hands the same record to every target of that
// firing, in order; targets may write into it (each accepting target stamps triggerTime). A
// target that waits before it executes keeps its own copy of the record as it was when the
// firing reached it.
#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace eng {
template <class T>
class TypeBuilder;
}

namespace TriggerSystem {

class TriggerEventData {
 public:
  // Its fields are what wired calls can take with "recordField".
  static void Reflect(eng::TypeBuilder<TriggerEventData>& t);

  // The firer's own scene object (source, condition or sequence; for a start trigger or a
  // debug firing, the action's own object).
  eng::Ref<eng::Object> source;
  // Only trigger sources fill this: the touching object for contacts, the watched object for
  // distance firings. Empty otherwise.
  eng::Ref<eng::Object> triggeredBy;
  // The firer's world position at the moment of firing (sources and conditions), else zero.
  glm::vec3 triggerPosition{0};
  // Game (scaled) seconds since start, stamped by each target that accepts the firing.
  float triggerTime = 0;
  // The stage a sequence is running, else 0.
  int stageIndex = 0;
  // Anything a target wants to pass on (a spawning action puts the object it spawned here).
  eng::Value customData;
};

}  // namespace TriggerSystem
