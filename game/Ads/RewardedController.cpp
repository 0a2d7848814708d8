#include "Ads/RewardedController.h"

#include <vector>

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
  t.State("loadAttempts", &RewardedController::loadAttempts);
  t.State("loading", &RewardedController::loading);
  t.Getter("canShowAds", [](const RewardedController& c) { return c.canShowAds(); });
  t.Method("GiveReward", &RewardedController::GiveReward);
  t.Method("Write", &RewardedController::Write);
}

std::string RewardedController::IOS_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? network->settings().rewardedUnit.ios : std::string();
}

std::string RewardedController::Android_ID() const {
  const eng::AdNetwork* network = eng::AdNetwork::Find();
  return network ? network->settings().rewardedUnit.android : std::string();
}

void RewardedController::OnFirstFrame() {
  StartRoutine(StartUp());
}

void RewardedController::OnDestroy() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
}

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
  LoadAd();
}

void RewardedController::LoadAd() {
  // One load at a time, and none while the held advertisement is on screen: its close or failure
  // loads again.
  if (loading || (rewardedAd && rewardedAd->showing())) return;
  StopRoutine(retryRoutine);  // loading now takes the place of a retry still waiting
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
  eng::AdNetwork* network = eng::AdNetwork::Find();
  if (!network) {
    eng::Log::Error("[RewardedController] No ad network: no rewarded ad can be loaded");
    return;
  }
  loading = true;
  network->LoadRewarded(getID(), eng::AdRequest{},
                        [self = eng::Ref<RewardedController>(this)](std::shared_ptr<eng::AdRewarded> ad,
                                                                    const eng::AdError* error) {
                          if (RewardedController* c = self.get())
                            c->OnLoadComplete(std::move(ad), error);
                          else if (ad)
                            ad->Destroy();
                        });
}

void RewardedController::OnLoadComplete(std::shared_ptr<eng::AdRewarded> ad, const eng::AdError* error) {
  loading = false;
  if (ad && !error) {
    eng::Log::Info("[RewardedController] Rewarded ad loaded successfully");
    loadAttempts = 0;
    RegisterReloadHandler(*ad);
    rewardedAd = std::move(ad);
    return;
  }
  if (ad) ad->Destroy();
  eng::Log::Warning("[RewardedController] Failed to load rewarded ad: " +
                    (error ? error->GetMessage() : std::string()));
  ++loadAttempts;
  if (loadAttempts >= MAX_LOAD_ATTEMPTS) {
    eng::Log::Warning("[RewardedController] Max load attempts reached");
    loadAttempts = 0;
    return;
  }
  eng::Log::Info(eng::Format("[RewardedController] Retrying load... Attempt {0}/{1}", loadAttempts + 1,
                             MAX_LOAD_ATTEMPTS));
  retryRoutine = StartRoutine(RetryLoadAfterDelay(2));
}

void RewardedController::RegisterReloadHandler(eng::AdRewarded& ad) {
  ad.onClosed.Subscribe([this] { LoadAd(); }, this);
  ad.onFailedToShow.Subscribe([this](const eng::AdError&) { LoadAd(); }, this);
}

eng::Routine RewardedController::RetryLoadAfterDelay(float delay) {
  co_await eng::Wait::Seconds(delay);
  retryRoutine = {};  // this routine is ending: LoadAd must not stop it
  LoadAd();
}

void RewardedController::ShowRewardedInterstitialAd(const std::string& _dataName, int value) {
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

void RewardedController::GiveReward() {
  engine().store().SetInt(dataName, dataValue);
  dataValue = 0;
  dataName = "null";
}

void RewardedController::Write(const std::string&) {}
