#pragma once
// Shows full-screen advertisements between levels. Its one promise: the callback given to Show runs
// exactly once, whether the advertisement is shown and closed (one frame after the close), fails to
// show (at once), is not ready (at once, inside Show), stays up longer than 30 s of game time (when
// the time-out ends), or the controller is destroyed or deactivated first (then). The one
// exception: a controller destroyed while its scene is being freed (a scene change, the
// program's end) drops the callback, so no game code runs during teardown.
//
// On its first frame it waits for connectivity (tested every 5 s of game time, for at most 30 s),
// configures and initialises the ad network and loads the first advertisement; it loads a fresh
// one after every show. Loads follow the shared load series (Ads/AdLoadSeries.h): a failed or
// lost load is retried 2 s later, at most three loads in a series, and only one load is in flight
// at a time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Ads/AdLoadSeries.h"
#include "engine/ads/ad_network.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

class InterstitalController : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<InterstitalController>& t);
  InterstitalController();

  // Shows the advertisement, or runs `onAdClosed` at once when none can be shown (and loads one).
  // While an earlier show is still running, `onAdClosed` joins its callback and runs right after
  // it, when that show ends, so neither is lost.
  void Show(std::function<void()> onAdClosed);
  void Show() { Show(nullptr); }

  bool isAdReady() const { return interstitialAd && interstitialAd->CanShow(); }
  bool hasPendingCallback() const { return static_cast<bool>(onAdClosedCallback); }

  void OnFirstFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The ad unit identifiers, viewed in the ad network's settings. Loads use Android_ID.
  virtual std::string_view IOS_ID() const;
  virtual std::string_view Android_ID() const;

 private:
  static constexpr float AD_TIMEOUT = 30;
  std::string_view getID() const { return Android_ID(); }
  eng::Routine StartUp();
  void LoadAd();
  void OnLoadComplete(uint64_t load, std::shared_ptr<eng::AdInterstitial> ad, const eng::AdError* error);
  void RegisterReloadHandler(eng::AdInterstitial& ad);
  eng::Routine AdTimeoutRoutine();
  eng::Routine DelayedCallback();
  void RunPendingCallback();

  std::shared_ptr<eng::AdInterstitial> interstitialAd;
  std::function<void()> onAdClosedCallback;  // the caller's callback that has not run yet
  eng::RoutineHandle timeoutRoutine;
  AdLoadSeries loadSeries;
};
