/*
 * Keeps one advertisement and one pending callback and takes them through a cycle: load, show,
 * hand control back, load again. LoadAd draws a number from the load series, and OnLoadComplete
 * accepts a result only while that number is awaited, then wires the close and failure events.
 * Show stores the callback. Whichever comes first of close, failed show, time-out or deactivation
 * runs it through RunPendingCallback, which empties the slot, so a later ending finds nothing to
 * run.
 */
#include "Ads/InterstitalController.h"

#include "Ads/ConnectController.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/data/format.h"

void InterstitalController::Reflect(eng::TypeBuilder<InterstitalController>& t) {
  t.Menu("Ads/Interstitial Controller");
  t.Getter("loadAttempts", [](const InterstitalController& c) { return c.loadSeries.attempts(); });
  t.Getter("loading", [](const InterstitalController& c) { return c.loadSeries.InFlight(); });
  t.Getter("isAdReady", [](const InterstitalController& c) { return c.isAdReady(); });
  t.Getter("hasPendingCallback", [](const InterstitalController& c) { return c.hasPendingCallback(); });
  t.Method("Show", static_cast<void (InterstitalController::*)()>(&InterstitalController::Show));
}

// No give-up action is passed: after a third failure loading rests until a later Show finds
// nothing ready and calls LoadAd.
InterstitalController::InterstitalController()
    : loadSeries(*this,
                 {"[InterstitalController] Failed to load interstitial ad: ",
                  "[InterstitalController] Retrying load... Attempt {0}/{1}",
                  "[InterstitalController] Max load attempts reached"},
                 [this] { LoadAd(); }) {}

std::string_view InterstitalController::IOS_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? std::string_view(network->settings().interstitialUnit.ios) : std::string_view();
}

std::string_view InterstitalController::Android_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? std::string_view(network->settings().interstitialUnit.android) : std::string_view();
}

void InterstitalController::OnFirstFrame() {
  StartRoutine(StartUp());
}

eng::Routine InterstitalController::StartUp() {
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
  ConnectController connect;
  const float timeout = 30;
  float elapsed = 0;
  // If the device stays offline for the whole wait, the load is tried anyway and its failure is
  // left to the load series.
  while (!connect.IsInternetAvailable() && elapsed < timeout) {
    co_await eng::Wait::Seconds(5);
    elapsed += 5;
  }
  AdLoadSeries::InitializeNetwork();
  LoadAd();
}

void InterstitalController::LoadAd() {
  // One load at a time, and none while the held advertisement is on screen: its close or failure
  // loads again.
  if (loadSeries.InFlight() || (interstitialAd && interstitialAd->showing())) return;
  // The old advertisement goes before the new load is asked for, so isAdReady stays false until a
  // load succeeds.
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
  eng::AdNetwork* network = eng::AdNetwork::Find();
  if (!network) {
    eng::Log::Error("[InterstitalController] No ad network: no interstitial can be loaded");
    return;
  }
  const uint64_t load = loadSeries.Begin();
  // The completion may come after this component is gone, so it holds a Ref instead of a bare
  // pointer, and an advertisement that finds no owner is destroyed.
  network->LoadInterstitial(getID(), eng::AdRequest{},
                            [self = eng::Ref<InterstitalController>(this), load](
                                std::shared_ptr<eng::AdInterstitial> ad, const eng::AdError* error) {
                              if (InterstitalController* c = self.get())
                                c->OnLoadComplete(load, std::move(ad), error);
                              else if (ad)
                                ad->Destroy();
                            });
}

void InterstitalController::OnLoadComplete(uint64_t load, std::shared_ptr<eng::AdInterstitial> ad,
                                           const eng::AdError* error) {
  if (!loadSeries.Awaits(load)) {  // timed out, or replaced by a later load
    if (ad) ad->Destroy();
    return;
  }
  // An advertisement that arrives together with an error counts as a failure and is destroyed
  // below.
  if (ad && !error) {
    loadSeries.Succeeded();
    // Wired before the advertisement is stored, so it cannot be shown without its close and
    // failure handlers.
    RegisterReloadHandler(*ad);
    interstitialAd = std::move(ad);
    eng::Log::Info("[InterstitalController] Interstitial ad loaded successfully");
    return;
  }
  if (ad) ad->Destroy();
  loadSeries.Failed(error ? error->GetMessage() : std::string());
}

void InterstitalController::RegisterReloadHandler(eng::AdInterstitial& ad) {
  ad.onClosed.Subscribe(
      [this] {
        // Stopped first, so that the time-out cannot run the callback during the frame the
        // hand-over waits.
        StopRoutine(timeoutRoutine);
        // An inactive controller cannot wait a frame: hand over at once.
        if (!StartRoutine(DelayedCallback())) {
          RunPendingCallback();
          LoadAd();
        }
      },
      this);
  ad.onFailedToShow.Subscribe(
      [this](const eng::AdError&) {
        StopRoutine(timeoutRoutine);
        RunPendingCallback();
        LoadAd();
      },
      this);
}

void InterstitalController::Show(std::function<void()> onAdClosed) {
  // Either half alone means a running show: between the close and the hand-over only the callback
  // is left, and after a time-out only the advertisement is.
  const bool showRunning = onAdClosedCallback || (interstitialAd && interstitialAd->showing());
  if (showRunning) {
    if (!onAdClosed) return;
    if (onAdClosedCallback) {
      // Calls nest in order: with A pending, B makes the slot (A, B) and C makes it ((A, B), C),
      // so they run as A, B, C. Both parts are known to be non-empty here.
      onAdClosedCallback = [first = std::move(onAdClosedCallback), second = std::move(onAdClosed)] {
        first();
        second();
      };
    } else {
      onAdClosedCallback = std::move(onAdClosed);  // the earlier show came without a callback
    }
    // The joined callback is owed a time-out too, when the earlier one's has already ended.
    if (interstitialAd && interstitialAd->showing() && !engine().IsRoutineRunning(timeoutRoutine))
      timeoutRoutine = StartRoutine(AdTimeoutRoutine());
    return;
  }
  onAdClosedCallback = std::move(onAdClosed);
  if (interstitialAd && interstitialAd->CanShow()) {
    StopRoutine(timeoutRoutine);
    // The callback and the time-out are in place before the advertisement's Show, so a failure
    // raised inside that call can run the one and stop the other.
    timeoutRoutine = StartRoutine(AdTimeoutRoutine());
    interstitialAd->Show();
    return;
  }
  eng::Log::Warning("[InterstitalController] Ad not ready, invoking callback immediately");
  RunPendingCallback();
  LoadAd();
}

eng::Routine InterstitalController::AdTimeoutRoutine() {
  co_await eng::Wait::Seconds(AD_TIMEOUT);
  // Cleared because this routine is ending. If the callback below calls Show with another callback
  // while the advertisement is still up, the handle reads as not running and a fresh 30 s time-out
  // starts.
  timeoutRoutine = {};
  if (onAdClosedCallback) {
    eng::Log::Warning("[InterstitalController] Ad timeout! Forcing callback.");
    RunPendingCallback();
  }
}

eng::Routine InterstitalController::DelayedCallback() {
  co_await eng::Wait::NextFrame();
  RunPendingCallback();
  // If the callback has already begun a load by calling Show, LoadAd sees it in flight and
  // returns.
  LoadAd();
}

void InterstitalController::RunPendingCallback() {
  // The slot is emptied before the call, so a callback that calls Show can store a new one without
  // it being run twice or wiped afterwards. The explicit null is needed because a moved-from
  // std::function is not guaranteed to be empty.
  std::function<void()> callback = std::move(onAdClosedCallback);
  onAdClosedCallback = nullptr;
  if (callback) callback();
}

// Disabling the component alone, on an object that is still active, leaves the callback pending.
void InterstitalController::OnDisable() {
  // Deactivation has ended this controller's routines (the time-out, the one-frame hand-over), so
  // a pending callback would wait for nothing: it runs now.
  if (!object().activeInHierarchy()) {
    timeoutRoutine = {};
    RunPendingCallback();
  }
}

void InterstitalController::OnDestroy() {
  StopRoutine(timeoutRoutine);
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
  // While the scene is being freed (a scene change or the program's end) the caller's game goes
  // with it: its callback is dropped, so teardown runs no game code.
  if (const eng::Scene* scene = object().scene(); scene && scene->unloading()) onAdClosedCallback = nullptr;
  // If deactivation has already run the callback, the slot is empty and this does nothing.
  RunPendingCallback();
}
