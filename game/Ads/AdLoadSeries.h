#pragma once
// The load rule the advertisement controllers share. A series is one load and at most two retries:
// a failed load is logged and, unless it was the third of its series, tried again 2 s of game time
// later; a success starts the count afresh. A load whose result has not come within 30 s of game
// time counts as failed (with the message "Load timed out") and follows the same rule, so a lost
// completion never stops later loads; its result, should it still come, is dropped by the owner.
//
// The owner calls Begin when it asks the network for a load, and Succeeded or Failed when the
// result of the awaited load comes. The routines run on the owner: deactivating it ends them, and a
// load it was waiting for then no longer counts as in flight.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

class AdLoadSeries {
 public:
  static constexpr int MAX_LOAD_ATTEMPTS = 3;
  static constexpr float RETRY_DELAY = 2;
  static constexpr float LOAD_TIMEOUT = 30;
  static constexpr const char* TIMEOUT_MESSAGE = "Load timed out";

  struct Texts {
    std::string failed;      // warning, followed by the error's message
    std::string retrying;    // info; {0} = the number of the load about to be made, {1} = 3
    std::string maxReached;  // warning when a series ends without an advertisement
  };

  // `reload` makes the next load of the series; `gaveUp` (may be empty) runs when a series ends
  // without an advertisement.
  AdLoadSeries(eng::Component& owner, Texts texts, std::function<void()> reload,
               std::function<void()> gaveUp = {});

  // A load has been asked for: it takes the place of a retry still waiting and is awaited until
  // its result comes or its time is up. Gives the load's number.
  uint64_t Begin();
  // The load numbered `load` is the one awaited: its result counts.
  bool Awaits(uint64_t load) const { return awaiting_ && load == serial_; }
  // A load is awaited and its time-out still runs.
  bool InFlight() const;
  void Succeeded();
  void Failed(const std::string& message);
  // The awaited load no longer counts (its advertisement was taken away): no time-out, and its
  // result is not awaited. A waiting retry still runs.
  void Drop();

  int attempts() const { return attempts_; }

  // Readies the ad network (when there is one) for the full-screen controllers' loads: the app
  // pauses while an advertisement has it in the background, requests carry the test devices, and
  // the network is initialised.
  static void InitializeNetwork();

 private:
  eng::Routine RetryLoadAfterDelay(float delay);
  eng::Routine LoadTimeout(uint64_t load);

  eng::Component& owner_;
  Texts texts_;
  std::function<void()> reload_;
  std::function<void()> gaveUp_;
  eng::RoutineHandle retryRoutine_;
  eng::RoutineHandle timeoutRoutine_;
  uint64_t serial_ = 0;  // number of the latest load
  bool awaiting_ = false;
  int attempts_ = 0;  // failed loads in the current series
};
