#pragma once
// An engine with a scripted ad network and forced connectivity, for the ad controllers' tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ads/AdsController.h"
#include "engine/ads/ad_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/reachability.h"
#include "support/fixture.h"

namespace ads_test {

// 0.25 s frames: every wait of the controllers (5 s, 2 s, 30 s) falls on a frame exactly.
constexpr float kDt = 0.25f;

class AdsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    status = &engine->AddModule(std::make_unique<eng::NetworkStatus>(eng::ReachabilityMode::Online));
    network = &engine->AddModule(std::make_unique<eng::AdNetwork>(*engine, Settings()));
  }
  // Results at the next pump; full-screen ads stay up 1 s, the reward countdown is 2 s.
  static eng::AdNetworkSettings Settings() {
    eng::AdNetworkSettings s;
    s.initSeconds = 0;
    s.testDeviceId = "TEST-DEVICE";
    s.bannerUnit = {"banner-a", "banner-i"};
    s.interstitialUnit = {"inter-a", "inter-i"};
    s.rewardedUnit = {"reward-a", "reward-i"};
    for (eng::AdFormat f : {eng::AdFormat::Banner, eng::AdFormat::Interstitial, eng::AdFormat::Rewarded}) {
      s.Behaviour(f).loadSeconds = 0;
      s.Behaviour(f).showSeconds = 1;
      s.Behaviour(f).rewardSeconds = 2;
      s.Behaviour(f).hangSeconds = 40;
      s.Behaviour(f).errorMessage = "No fill";
    }
    return s;
  }
  void Script(eng::AdFormat format, std::vector<eng::AdLoadOutcome> loads, float fill = 1) {
    eng::AdNetworkSettings s = network->settings();
    s.Behaviour(format).loadScript = std::move(loads);
    s.Behaviour(format).fill = fill;
    network->SetSettings(s);
  }
  void ScriptShows(eng::AdFormat format, std::vector<eng::AdShowOutcome> shows) {
    eng::AdNetworkSettings s = network->settings();
    s.Behaviour(format).showScript = std::move(shows);
    network->SetSettings(s);
  }
  // The facade on one object with the three controllers wired, as the game scene has it; the
  // controllers' first advertisements have loaded.
  AdsController* Wired() {
    eng::Object& o = engine->CreateObject("AdsController");
    AdsController* ads = o.AddComponent<AdsController>();
    ads->bannerController = o.AddComponent<BannerController>();
    ads->interstitalController = o.AddComponent<InterstitalController>();
    ads->rewardedController = o.AddComponent<RewardedController>();
    Frames(1, kDt);
    return ads;
  }
  template <class C>
  C* Add(const std::string& name = "Ads") {
    return engine->CreateObject(name).AddComponent<C>();
  }
  // Runs frames until `seconds` of real time have passed.
  void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f), kDt); }
  int Loads(eng::AdFormat f) const { return network->loadsRequested(f); }
  // Captured lines that contain `part`, in order.
  std::vector<std::string> Lines(const std::string& part) const {
    std::vector<std::string> out;
    for (const eng::LogLine& l : log->lines())
      if (l.text.find(part) != std::string::npos) out.push_back(l.text);
    return out;
  }
  eng::HeadlessAdPresenter& screen() { return *network->headlessPresenter(); }

  eng::NetworkStatus* status = nullptr;
  eng::AdNetwork* network = nullptr;
};

}  // namespace ads_test
