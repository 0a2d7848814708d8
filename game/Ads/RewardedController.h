#pragma once
// Shows rewarded advertisements: the viewer watches one and, when the network reports the reward as
// earned, the controller raises canTakeReward and stores an integer under a key the caller chose
// (in the engine's key-value store; not saved here). The skip-offer screen reads canShowAds and
// polls canTakeReward.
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

class RewardedController : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<RewardedController>& t);
  RewardedController();

  // Remembers the reward, then shows a ready advertisement, or warns and loads one.
  void ShowRewardedInterstitialAd(const std::string& _dataName, int value);
  // Stores dataValue under dataName and forgets them (dataValue 0, dataName "null").
  void GiveReward();
  // Does nothing (a slot designers can bind).
  void Write(const std::string& value);

  // A loaded advertisement is held and can be shown now.
  bool canShowAds() const { return rewardedAd && rewardedAd->CanShow(); }
  // Empties rewardEvent and gives this controller.
  RewardedController* Clear() {
    rewardEvent = nullptr;
    return this;
  }

  void OnFirstFrame() override;
  void OnDestroy() override;

  std::function<void()> rewardEvent;  // a slot that Clear empties; nothing invokes it
  bool canTakeReward = false;         // false from a show request until the reward is earned
  std::string dataName;               // key of the current show's reward
  int dataValue = 0;                  // value of the current show's reward

 protected:
  // The ad unit identifiers, viewed in the ad network's settings. Loads use Android_ID.
  virtual std::string_view IOS_ID() const;
  virtual std::string_view Android_ID() const;

 private:
  std::string_view getID() const { return Android_ID(); }
  eng::Routine StartUp();
  void LoadAd();
  void OnLoadComplete(uint64_t load, std::shared_ptr<eng::AdRewarded> ad, const eng::AdError* error);
  void RegisterReloadHandler(eng::AdRewarded& ad);

  std::shared_ptr<eng::AdRewarded> rewardedAd;
  AdLoadSeries loadSeries;
};
