#pragma once
// Keeps one banner advertisement at the bottom of the screen. On its first frame it waits for
// connectivity (tested every 5 s of game time, for at most 30 s) and requests a banner. Loads
// follow the shared load series (Ads/AdLoadSeries.h): a failed or lost load is retried 2 s later,
// at most three loads in a series. A show asked for before a banner has loaded is remembered and
// served when the load succeeds; a hide asked for meanwhile cancels it.
//
// Requests go through the engine's ad network (engine/ads/ad_network.h), whose events arrive on the
// frame loop. Without a network no banner is made.
#include <memory>
#include <string>
#include <string_view>

#include "Ads/AdLoadSeries.h"
#include "engine/ads/ad_network.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

class BannerController : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<BannerController>& t);
  BannerController();

  // Shows a loaded banner (once), else remembers the show and requests a banner.
  void Show();
  // Hides a loaded banner; while none is loaded it cancels a remembered show.
  void Hide();
  // Replaces the banner view with a new one and loads it. A retry waiting to run is dropped: this
  // request takes its place in the series.
  void Request();
  // Detaches from the banner view and destroys it.
  void DestroyAds();

  bool isLoaded() const { return bannerView && isAdLoaded; }

  void OnFirstFrame() override;
  void OnDestroy() override;

  std::shared_ptr<eng::AdBanner> bannerView;
  bool adsIsShow = false;  // shown by this controller and not hidden since

 protected:
  // The ad unit identifiers, viewed in the ad network's settings. Requests use Android_ID.
  virtual std::string_view IOS_ID() const;
  virtual std::string_view Android_ID() const;

 private:
  std::string_view getID() const { return Android_ID(); }
  void OnBannerAdLoaded();
  void OnBannerAdLoadFailed(const eng::AdError& error);
  eng::Routine StartUp();

  bool isAdLoaded = false;
  bool pendingShow = false;
  eng::EventToken loadedToken, failedToken;
  AdLoadSeries loadSeries;
  uint64_t viewLoad = 0;  // the series' number of the current view's load
};
