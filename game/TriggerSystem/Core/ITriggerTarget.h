#pragma once
// What every target of the trigger system is: something that can be fired, put back to its
// untriggered state, and asked whether it has executed since its last reset.
#include "TriggerSystem/Core/TriggerEventData.h"

namespace TriggerSystem {

class ITriggerTarget {
 public:
  virtual ~ITriggerTarget() = default;
  // Fires this target with the firing's shared record.
  virtual void OnTriggered(TriggerEventData& data) = 0;
  // Puts this target back to its untriggered state.
  virtual void OnTriggerReset() = 0;
  // Whether the target has executed since its last reset.
  virtual bool IsTriggered() const = 0;
};

}  // namespace TriggerSystem
