#pragma once
// The one way into advertisements for the rest of the game, reached through Instance(). It holds
// the three format controllers that the scene wires to it, checks connectivity and the presence of
// the controller, and forwards:
//   - banner requests are fire-and-forget;
//   - ShowInterstital's callback runs exactly once in every case: at once when the device is
//     offline or there is no interstitial controller, otherwise as the interstitial controller
//     decides (engine: InterstitalController.h), so the game flow never waits on advertising;
//   - ShowRewarded names a key and an integer that the rewarded controller stores when the reward
//     is earned.
// A facade made by Instance() (none placed in the scene) has no controllers: banner and rewarded
// requests then do nothing, and ShowInterstital (online) warns and runs its callback at once.
#include <functional>
#include <string>

#include "Ads/BannerController.h"
#include "Ads/InterstitalController.h"
#include "Ads/RewardedController.h"
#include "Singleton.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

class AdsController : public Singleton<AdsController> {
 public:
  static void Reflect(eng::TypeBuilder<AdsController>& t);

  // Online and with a banner controller: its Show.
  void ShowBanner();
  // With a banner controller, online or not: its Hide (which also cancels a show still waiting
  // for its banner to load).
  void HideBanner();
  void ShowInterstital(std::function<void()> onAdClosed);
  void ShowInterstital() { ShowInterstital(nullptr); }
  // With a rewarded controller, online or not: its ShowRewardedInterstitialAd.
  void ShowRewarded(const std::string& dataName, int value = 1);
  void ShowRewarded() { ShowRewarded("", 1); }

  eng::Ref<BannerController> bannerController;
  eng::Ref<InterstitalController> interstitalController;
  eng::Ref<RewardedController> rewardedController;

 protected:
  void OnCreate() override;
};
