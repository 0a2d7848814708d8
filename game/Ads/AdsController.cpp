/*
 * Passes advertising requests on to whichever controllers are wired. Showing a banner or an
 * interstitial asks for connectivity first, while hiding and rewarded requests go straight
 * through. An interstitial request that cannot be forwarded still ends in the caller's callback,
 * run here directly.
 */
#include "Ads/AdsController.h"

#include "Ads/ConnectController.h"
#include "engine/core/log.h"

void AdsController::Reflect(eng::TypeBuilder<AdsController>& t) {
  t.Menu("Ads/Ads Controller");
  t.Field("bannerController", &AdsController::bannerController);
  t.Field("interstitalController", &AdsController::interstitalController);
  t.Field("rewardedController", &AdsController::rewardedController);
  t.Method("ShowBanner", &AdsController::ShowBanner);
  t.Method("HideBanner", &AdsController::HideBanner);
  // Designers' buttons bind the forms without a callback, with the default reward.
  t.Method("ShowInterstital", static_cast<void (AdsController::*)()>(&AdsController::ShowInterstital));
  // The cast picks the overload without parameters; the bare name would be ambiguous.
  t.Method("ShowRewarded", static_cast<void (AdsController::*)()>(&AdsController::ShowRewarded));
}

void AdsController::OnCreate() {
  Singleton<AdsController>::OnCreate();
}

void AdsController::ShowBanner() {
  if (!ConnectController().IsInternetAvailable()) return;
  if (BannerController* banner = bannerController.get()) banner->Show();
}

void AdsController::HideBanner() {
  if (BannerController* banner = bannerController.get()) banner->Hide();
}

void AdsController::ShowInterstital(std::function<void()> onAdClosed) {
  // Offline and a missing controller both fall through to the direct call below, but only the
  // missing controller is logged.
  if (ConnectController().IsInternetAvailable()) {
    if (InterstitalController* interstitial = interstitalController.get()) {
      interstitial->Show(std::move(onAdClosed));  // it owns the callback from here on
      return;
    }
    eng::Log::Warning("[AdsController] InterstitalController is null!");
  }
  // The form without arguments passes an empty function, and calling an empty std::function
  // throws.
  if (onAdClosed) onAdClosed();
}

void AdsController::ShowRewarded(const std::string& dataName, int value) {
  if (RewardedController* rewarded = rewardedController.get())
    rewarded->ShowRewardedInterstitialAd(dataName, value);
}
