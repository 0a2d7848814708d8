/*
 * Keeps one rewarded ad loaded ahead of time and turns a finished viewing into an integer in the
 * key-value store. StartUp makes the first load, and later an ad that closes or fails to show
 * calls LoadAd again. The answer to a load comes back through OnLoadComplete, which accepts it
 * only while loadSeries still awaits that load number. The reward travels in dataName and
 * dataValue: a show request fills them and GiveReward resets them.
 */
#include "Ads/RewardedController.h"

#include "Ads/ConnectController.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"

void RewardedController::Reflect(eng::TypeBuilder<RewardedController>& t) {
  t.Menu("Ads/Rewarded Controller");
  t.State("canTakeReward", &RewardedController::canTakeReward);
  t.State("dataName", &RewardedController::dataName);
  t.State("dataValue", &RewardedController::dataValue);
  t.Getter("loadAttempts", [](const RewardedController& c) { return c.loadSeries.attempts(); });
  t.Getter("loading", [](const RewardedController& c) { return c.loadSeries.InFlight(); });
  t.Getter("canShowAds", [](const RewardedController& c) { return c.canShowAds(); });
  t.Method("GiveReward", &RewardedController::GiveReward);
  t.Method("Write", &RewardedController::Write);
}

// The series gets LoadAd as its callback, so a reload it asks for passes the same guards as the
// first load.
RewardedController::RewardedController()
    : loadSeries(*this,
                 {"[RewardedController] Failed to load rewarded ad: ",
                  "[RewardedController] Retrying load... Attempt {0}/{1}",
                  "[RewardedController] Max load attempts reached"},
                 [this] { LoadAd(); }) {}

std::string_view RewardedController::IOS_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? std::string_view(network->settings().rewardedUnit.ios) : std::string_view();
}

std::string_view RewardedController::Android_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? std::string_view(network->settings().rewardedUnit.android) : std::string_view();
}

void RewardedController::OnFirstFrame() {
  StartRoutine(StartUp());
}

void RewardedController::OnDestroy() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
}

// Being offline delays start-up but does not cancel it: with no connection the loop waits six
// times 5 s, elapsed reaches 30, and the network is initialised and a load tried anyway.
eng::Routine RewardedController::StartUp() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
  ConnectController connect;
  const float timeout = 30;
  float elapsed = 0;
  while (!connect.IsInternetAvailable() && elapsed < timeout) {
    co_await eng::Wait::Seconds(5);
    elapsed += 5;
  }
  AdLoadSeries::InitializeNetwork();
  LoadAd();
}

void RewardedController::LoadAd() {
  // One load at a time, and none while the held advertisement is on screen: its close or failure
  // loads again.
  if (loadSeries.InFlight() || (rewardedAd && rewardedAd->showing())) return;
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
  eng::AdNetwork* network = eng::AdNetwork::Find();
  if (!network) {
    eng::Log::Error("[RewardedController] No ad network: no rewarded ad can be loaded");
    return;
  }
  const uint64_t load = loadSeries.Begin();
  // The answer may arrive after this controller is gone, so the callback holds a Ref and not a
  // bare pointer. With no controller left to own it, the ad is destroyed on the spot.
  network->LoadRewarded(getID(), eng::AdRequest{},
                        [self = eng::Ref<RewardedController>(this), load](std::shared_ptr<eng::AdRewarded> ad,
                                                                          const eng::AdError* error) {
                          if (RewardedController* c = self.get())
                            c->OnLoadComplete(load, std::move(ad), error);
                          else if (ad)
                            ad->Destroy();
                        });
}

void RewardedController::OnLoadComplete(uint64_t load, std::shared_ptr<eng::AdRewarded> ad,
                                        const eng::AdError* error) {
  if (!loadSeries.Awaits(load)) {  // timed out, or replaced by a later load
    if (ad) ad->Destroy();
    return;
  }
  if (ad && !error) {
    eng::Log::Info("[RewardedController] Rewarded ad loaded successfully");
    loadSeries.Succeeded();
    RegisterReloadHandler(*ad);
    rewardedAd = std::move(ad);
    return;
  }
  if (ad) ad->Destroy();
  // Reached on an error, with or without an ad, and also when neither came; then the message is
  // empty.
  loadSeries.Failed(error ? error->GetMessage() : std::string());
}

void RewardedController::RegisterReloadHandler(eng::AdRewarded& ad) {
  ad.onClosed.Subscribe([this] { LoadAd(); }, this);
  ad.onFailedToShow.Subscribe([this](const eng::AdError&) { LoadAd(); }, this);
}

void RewardedController::ShowRewardedInterstitialAd(const std::string& _dataName, int value) {
  // Recorded before the ad starts, because the earned callback ignores the network's reward and
  // GiveReward reads these fields.
  dataName = _dataName;
  dataValue = value;
  canTakeReward = false;
  if (canShowAds()) {
    eng::Log::Info("[RewardedController] Showing rewarded ad");
    rewardedAd->Show([self = eng::Ref<RewardedController>(this)](const eng::AdReward&) {
      if (RewardedController* c = self.get()) {
        c->canTakeReward = true;
        c->GiveReward();
      }
    });
    return;
  }
  eng::Log::Warning("[RewardedController] Rewarded ad not ready, loading new ad...");
  LoadAd();
}

// The write must precede the reset. After a request for key "Gems" with 5, the store gets 5 under
// "Gems" and the fields end as "null" and 0.
void RewardedController::GiveReward() {
  engine().store().SetInt(dataName, dataValue);
  dataValue = 0;
  dataName = "null";
}

void RewardedController::Write(const std::string&) {}
