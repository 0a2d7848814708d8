/*
 * Two routine handles and a serial number carry the series. Begin stops both routines, raises the
 * serial and starts a time-out bound to it; the result then arrives through Succeeded or Failed. A
 * time-out enters Failed by the same path as a network error, and Failed either starts the delayed
 * retry or ends the series.
 */
#include "Ads/AdLoadSeries.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"

AdLoadSeries::AdLoadSeries(eng::Component& owner, Texts texts, std::function<void()> reload,
                           std::function<void()> gaveUp)
    : owner_(owner), texts_(std::move(texts)), reload_(std::move(reload)), gaveUp_(std::move(gaveUp)) {}

uint64_t AdLoadSeries::Begin() {
  owner_.StopRoutine(retryRoutine_);
  owner_.StopRoutine(timeoutRoutine_);
  awaiting_ = true;
  // The first load is number 1. Once load 2 has begun, a late result carrying 1 no longer equals
  // serial_ and Awaits(1) is false.
  const uint64_t load = ++serial_;
  timeoutRoutine_ = owner_.StartRoutine(LoadTimeout(load));
  return load;
}

bool AdLoadSeries::InFlight() const {
  return awaiting_ && owner_.engine().IsRoutineRunning(timeoutRoutine_);
}

void AdLoadSeries::Succeeded() {
  Drop();
  attempts_ = 0;
}

void AdLoadSeries::Drop() {
  awaiting_ = false;
  owner_.StopRoutine(timeoutRoutine_);
}

void AdLoadSeries::Failed(const std::string& message) {
  Drop();
  eng::Log::Warning(texts_.failed + message);
  // Failures 1 and 2 announce loads 2 and 3 of 3; the third resets the count, so the next load
  // opens a new series.
  if (++attempts_ >= MAX_LOAD_ATTEMPTS) {
    eng::Log::Warning(texts_.maxReached);
    attempts_ = 0;
    if (gaveUp_) gaveUp_();
    return;
  }
  eng::Log::Info(eng::Format(texts_.retrying, attempts_ + 1, MAX_LOAD_ATTEMPTS));
  retryRoutine_ = owner_.StartRoutine(RetryLoadAfterDelay(RETRY_DELAY));
}

eng::Routine AdLoadSeries::RetryLoadAfterDelay(float delay) {
  co_await eng::Wait::Seconds(delay);
  retryRoutine_ = {};  // this routine is ending: the load it makes must not stop it
  reload_();
}

eng::Routine AdLoadSeries::LoadTimeout(uint64_t load) {
  co_await eng::Wait::Seconds(LOAD_TIMEOUT);
  // Cleared first because Failed calls Drop, which would otherwise stop the routine that is
  // running here.
  timeoutRoutine_ = {};
  if (Awaits(load)) Failed(TIMEOUT_MESSAGE);
}

void AdLoadSeries::InitializeNetwork() {
  if (eng::AdNetwork* network = eng::AdNetwork::Find()) {
    network->SetPauseAppOnBackground(true);
    const std::vector<std::string> testDevices = {"SIMULATOR", network->settings().testDeviceId};
    eng::AdRequestConfig config;
    for (const std::string& id : testDevices) {
      config.testDeviceIds.push_back(id);
      network->SetRequestConfig(config);
    }
    network->Initialize([] {});
  }
}
