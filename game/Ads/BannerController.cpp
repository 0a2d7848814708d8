/*
 * Every request destroys the current view and builds a new one, whose two events report the
 * result. The handlers compare viewLoad with the load series, so only the awaited load changes the
 * state, and the series calls Request again for each retry. A show that came too early travels in
 * pendingShow until a successful load serves it.
 */
#include "Ads/BannerController.h"

#include "Ads/ConnectController.h"
#include "engine/core/log.h"
#include "engine/data/format.h"

void BannerController::Reflect(eng::TypeBuilder<BannerController>& t) {
  t.Menu("Ads/Banner Controller");
  t.State("adsIsShow", &BannerController::adsIsShow);
  t.State("isAdLoaded", &BannerController::isAdLoaded);
  t.State("pendingShow", &BannerController::pendingShow);
  t.Getter("loadAttempts", [](const BannerController& b) { return b.loadSeries.attempts(); });
  t.Getter("isLoaded", [](const BannerController& b) { return b.isLoaded(); });
  t.Method("Show", &BannerController::Show);
  t.Method("Hide", &BannerController::Hide);
  t.Method("Request", &BannerController::Request);
  t.Method("DestroyAds", &BannerController::DestroyAds);
}

// The series calls back into this component: Request makes each retry, and giving up clears
// pendingShow, so a banner loaded by a later request does not appear on the strength of an old
// show.
BannerController::BannerController()
    : loadSeries(
          *this,
          {"[BannerController] Banner load failed: ",
           "[BannerController] Retrying banner load... Attempt {0}/{1}",
           "[BannerController] Max load attempts reached"},
          [this] { Request(); }, [this] { pendingShow = false; }) {}

std::string_view BannerController::IOS_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? std::string_view(network->settings().bannerUnit.ios) : std::string_view();
}

std::string_view BannerController::Android_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? std::string_view(network->settings().bannerUnit.android) : std::string_view();
}

void BannerController::OnFirstFrame() {
  StartRoutine(StartUp());
}

void BannerController::OnDestroy() {
  DestroyAds();
}

eng::Routine BannerController::StartUp() {
  DestroyAds();
  isAdLoaded = false;
  pendingShow = false;
  ConnectController connect;
  const float timeout = 30;
  float elapsed = 0;
  // Without a connection, six waits of 5 s bring elapsed to 30 and end the loop; Request then runs
  // even though the device is still offline.
  while (!connect.IsInternetAvailable() && elapsed < timeout) {
    co_await eng::Wait::Seconds(5);
    elapsed += 5;
  }
  Request();
}

void BannerController::Request() {
  eng::AdNetwork* network = eng::AdNetwork::Find();
  if (network) network->Initialize([] {});
  // Detaches the old view before a new one is made, so its late events cannot be taken for the new
  // view's.
  DestroyAds();
  isAdLoaded = false;
  if (network) {
    bannerView = network->CreateBanner(getID(), eng::AdSize::Standard(), eng::BannerEdge::Bottom);
    loadedToken = bannerView->onLoaded.Subscribe([this] { OnBannerAdLoaded(); }, this);
    failedToken =
        bannerView->onLoadFailed.Subscribe([this](const eng::AdError& e) { OnBannerAdLoadFailed(e); }, this);
    // The number is taken before Load, so the handlers can already match a result to this view.
    viewLoad = loadSeries.Begin();
    bannerView->Load(eng::AdRequest{});
  } else {
    eng::Log::Error("[BannerController] No ad network: no banner can be requested");
  }
  // The new view has not been shown. Were the flag left true, Show would take it for visible and
  // skip the call on the view.
  adsIsShow = false;
}

void BannerController::OnBannerAdLoaded() {
  if (!loadSeries.Awaits(viewLoad)) return;  // its time was up; a retry replaces the view
  eng::Log::Info("[BannerController] Banner loaded successfully");
  loadSeries.Succeeded();
  // Must be set before the Show below, which would otherwise find no loaded banner and replace
  // this one with a new request.
  isAdLoaded = true;
  if (pendingShow) {
    pendingShow = false;
    Show();
  }
}

void BannerController::OnBannerAdLoadFailed(const eng::AdError& error) {
  if (!loadSeries.Awaits(viewLoad)) return;
  isAdLoaded = false;
  loadSeries.Failed(error.GetMessage());  // a series that gives up drops a pending show
}

void BannerController::Show() {
  if (isLoaded()) {
    if (!adsIsShow) {
      adsIsShow = true;
      bannerView->Show();
    }
    return;
  }
  eng::Log::Warning("[BannerController] Banner not loaded yet, requesting...");
  // Neither Request nor DestroyAds clears this flag, so it survives the change of view and the
  // retries.
  pendingShow = true;
  Request();
}

void BannerController::Hide() {
  if (isLoaded()) {
    adsIsShow = false;
    bannerView->Hide();
  } else {
    pendingShow = false;
  }
}

void BannerController::DestroyAds() {
  if (!bannerView) return;
  bannerView->onLoaded.Unsubscribe(loadedToken);
  bannerView->onLoadFailed.Unsubscribe(failedToken);
  bannerView->Destroy();
  bannerView.reset();
  isAdLoaded = false;
  // Without this, the time-out of a view already destroyed would later count as a failed load and
  // start a retry.
  loadSeries.Drop();
}
