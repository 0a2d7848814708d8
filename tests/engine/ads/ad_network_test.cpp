// The stand-in ad network: callbacks only from the pump, scripted load and show results, banner
// visibility, and the reward before the close.
#include "engine/ads/ad_network.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/net/reachability.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Drives an AdNetwork through its headless presenter one fixed frame at a time and checks what
// reaches the caller, and when. Load, show and init requests only queue work; the results come out
// while Frames() runs, so the tests check that nothing has happened, run a frame, then check
// again. The fixture's settings remove the load delay, which makes one frame enough to deliver an
// ad. Scripts in the settings choose the outcome of successive loads and shows, and an exhausted
// script falls back to the fill value or the default show outcome.
constexpr float kDt = 1.f / 60;

// Each test gets an engine with an online NetworkStatus and one AdNetwork using the Instant()
// settings. Tests that need other behaviour edit a copy of those settings and pass it to Use()
// before they load.
class AdNetworkTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    status = &engine->AddModule(std::make_unique<NetworkStatus>(ReachabilityMode::Online));
    Use(Instant());
  }
  // Latency 0 everywhere: a result comes at the next pump.
  static AdNetworkSettings Instant() {
    AdNetworkSettings s;
    s.initSeconds = 0;
    // The three durations differ so that the frame on which a show ends tells which of them ran:
    // 60 frames for a show, 120 for a reward and 2400 for a hang.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      s.Behaviour(f).loadSeconds = 0;
      s.Behaviour(f).showSeconds = 1;
      s.Behaviour(f).rewardSeconds = 2;
      s.Behaviour(f).hangSeconds = 40;
    }
    return s;
  }
  // The first call, from SetUp, creates the module; later calls replace the settings on that same
  // network, so `net` stays valid throughout the test.
  void Use(AdNetworkSettings s) {
    if (!net)
      net = &engine->AddModule(std::make_unique<AdNetwork>(*engine, std::move(s)));
    else
      net->SetSettings(std::move(s));
  }
  // Loads an interstitial and runs the frame that delivers it.
  std::shared_ptr<AdInterstitial> LoadedInterstitial() {
    // The callback captures this local by reference, so it has to run before the function returns.
    // That holds only with a load time of 0; under an Empty or Error outcome the result is null.
    std::shared_ptr<AdInterstitial> got;
    net->LoadInterstitial("unit", {}, [&](std::shared_ptr<AdInterstitial> ad, const AdError*) { got = ad; });
    Frames(1, kDt);
    return got;
  }
  std::shared_ptr<AdRewarded> LoadedRewarded() {
    std::shared_ptr<AdRewarded> got;
    net->LoadRewarded("unit", {}, [&](std::shared_ptr<AdRewarded> ad, const AdError*) { got = ad; });
    Frames(1, kDt);
    return got;
  }
  // Borrowed pointers: the engine owns both modules, and they dangle once it is reset.
  NetworkStatus* status = nullptr;
  AdNetwork* net = nullptr;
};

TEST_F(AdNetworkTest, CallbacksComeFromThePumpNeverFromTheCall) {
  int init = 0, loads = 0;
  net->Initialize([&] { ++init; });
  net->LoadInterstitial("unit", {}, [&](auto, const AdError*) { ++loads; });
  // Even with zero latency neither callback may run inside the call, so callers can finish setting
  // up their own state first.
  EXPECT_EQ(init + loads, 0);
  EXPECT_FALSE(net->initialized());
  Frames(1, kDt);
  EXPECT_EQ(init, 1);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(net->initialized());
  net->Initialize([&] { ++init; });  // after completion: at the next pump, not inside
  EXPECT_EQ(init, 1);
  Frames(1, kDt);
  EXPECT_EQ(init, 2);
}

TEST_F(AdNetworkTest, WhatACallbackQueuesWaitsForTheNextFrame) {
  int second = 0;
  net->LoadInterstitial("unit", {}, [&](auto, const AdError*) {
    // This inner load is queued while the pump is delivering results. It must wait for the next
    // pass even at latency 0, otherwise a callback that always reloads could keep one frame busy
    // for ever.
    net->LoadInterstitial("unit", {}, [&](auto, const AdError*) { ++second; });
  });
  Frames(1, kDt);
  EXPECT_EQ(second, 0);
  Frames(1, kDt);
  EXPECT_EQ(second, 1);
}

TEST_F(AdNetworkTest, LatencyCountsRealTimeEvenWithTheGameStopped) {
  AdNetworkSettings s = Instant();
  s.interstitial.loadSeconds = 0.5f;
  Use(s);
  // Game time is frozen from here, so only unscaled time can complete the load. The thirtieth
  // frame brings the sum to 0.5 s.
  engine->time().SetTimeScale(0);
  bool done = false;
  net->LoadInterstitial("unit", {}, [&](auto, const AdError*) { done = true; });
  Frames(29, kDt);  // 29/60 s
  EXPECT_FALSE(done);
  Frames(1, kDt);
  EXPECT_TRUE(done);
}

struct LoadCase {
  // Used only to label a failure; the script in the settings is what drives the load.
  AdLoadOutcome outcome;
  bool ad;
  const char* error;  // null: no error object
};

TEST_F(AdNetworkTest, LoadScriptThenFillDecideEachLoad) {
  AdNetworkSettings s = Instant();
  s.rewarded.loadScript = {AdLoadOutcome::Error, AdLoadOutcome::Empty, AdLoadOutcome::Fill};
  s.rewarded.errorMessage = "Out of stock";
  // With fill 0 an unscripted load fails, so the ad in the third case can only come from the
  // script, and the fourth load shows the fallback.
  s.rewarded.fill = 0;
  Use(s);
  const LoadCase cases[] = {{AdLoadOutcome::Error, false, "Out of stock"},
                            {AdLoadOutcome::Empty, false, nullptr},
                            {AdLoadOutcome::Fill, true, nullptr},
                            {AdLoadOutcome::Error, false, "Out of stock"}};  // script used up: fill 0
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    bool called = false, gotAd = false;
    // The marker separates a null error object from an error whose message is empty; an Empty
    // outcome must leave it untouched.
    std::string error = "(none)";
    net->LoadRewarded("unit", {}, [&](std::shared_ptr<AdRewarded> ad, const AdError* e) {
      called = true;
      gotAd = ad != nullptr;
      if (e) error = e->GetMessage();
    });
    Frames(1, kDt);
    ASSERT_TRUE(called);
    EXPECT_EQ(gotAd, c.ad);
    EXPECT_EQ(error, c.error ? c.error : "(none)");
  }
}

TEST_F(AdNetworkTest, OfflineLoadsFailWithoutUsingTheScript) {
  AdNetworkSettings s = Instant();
  // One entry only, so it shows whether the offline load took it: if it had, the later online load
  // would fall back to fill and the check for no ad and no error would fail.
  s.interstitial.loadScript = {AdLoadOutcome::Empty};
  Use(s);
  status->SetMode(ReachabilityMode::Offline);
  std::string error;
  net->LoadInterstitial("unit", {}, [&](auto ad, const AdError* e) {
    EXPECT_FALSE(ad);
    error = e ? e->message : "";
  });
  Frames(1, kDt);
  EXPECT_NE(error.find("not reachable"), std::string::npos);
  status->SetMode(ReachabilityMode::Online);
  bool empty = false;
  net->LoadInterstitial("unit", {}, [&](auto ad, const AdError* e) { empty = !ad && !e; });
  Frames(1, kDt);
  EXPECT_TRUE(empty);
}

TEST_F(AdNetworkTest, AnEmptyUnitIdFails) {
  std::string error;
  net->LoadInterstitial("", {}, [&](auto, const AdError* e) { error = e ? e->message : ""; });
  Frames(1, kDt);
  EXPECT_EQ(error, "Invalid ad unit id");
}

TEST_F(AdNetworkTest, BannerIsOnScreenWhileLoadedAndShown) {
  auto banner = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  HeadlessAdPresenter* screen = net->headlessPresenter();
  ASSERT_TRUE(screen);
  int loaded = 0;
  banner->onLoaded.Subscribe([&] { ++loaded; });
  // Showing before loading only records the wish. The banner appears once its load is delivered,
  // whereas the later Hide, Show and Destroy take effect on the presenter without a frame.
  banner->Show();
  banner->Load({});
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(screen->visibleBannerCount(), 0);
  Frames(1, kDt);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(screen->visibleBannerCount(), 1);
  EXPECT_EQ(screen->banners()[0].edge, BannerEdge::Bottom);
  banner->Hide();
  EXPECT_EQ(screen->visibleBannerCount(), 0);
  banner->Show();
  EXPECT_EQ(screen->visibleBannerCount(), 1);
  banner->Destroy();
  EXPECT_TRUE(screen->banners().empty());
}

TEST_F(AdNetworkTest, ADestroyedOrSupersededBannerLoadRaisesNothing) {
  AdNetworkSettings s = Instant();
  s.banner.loadScript = {AdLoadOutcome::Error, AdLoadOutcome::Fill, AdLoadOutcome::Fill};
  Use(s);
  auto banner = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  // Counts successes and failures together, so a stray event of either kind shows up.
  int events = 0;
  banner->onLoaded.Subscribe([&] { ++events; });
  banner->onLoadFailed.Subscribe([&](const AdError&) { ++events; });
  banner->Load({});  // fails, but is superseded
  banner->Load({});  // fills
  Frames(1, kDt);
  EXPECT_EQ(events, 1);
  // The superseded load still used up the Error entry. Had it not, the second load would have
  // drawn Error, and the event count would still be 1 but the banner would not be loaded.
  EXPECT_TRUE(banner->loaded());
  banner->Load({});
  banner->Destroy();
  Frames(2, kDt);
  EXPECT_EQ(events, 1);
}

TEST_F(AdNetworkTest, AFailedBannerLoadCarriesTheMessage) {
  AdNetworkSettings s = Instant();
  s.banner.fill = 0;
  s.banner.errorMessage = "No banner today";
  Use(s);
  auto banner = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  std::string message;
  banner->onLoadFailed.Subscribe([&](const AdError& e) { message = e.message; });
  banner->Load({});
  Frames(1, kDt);
  EXPECT_EQ(message, "No banner today");
  EXPECT_FALSE(banner->loaded());
}

struct ShowCase {
  AdFormat format;
  AdShowOutcome outcome;
  // The number of frames that must pass without any event; the close comes on the one after. A 1 s
  // show at 60 frames a second is 60 quiet frames, then a close on the 61st.
  int framesToClose;  // -1: never closes; 0: fails to show
  bool rewarded;
};

TEST_F(AdNetworkTest, EachShowOutcomeEndsAsScripted) {
  // showSeconds 1, rewardSeconds 2, hangSeconds 40; at 60 frames a second a show that opens in one
  // frame counts time from the next.
  const ShowCase cases[] = {
      {AdFormat::Interstitial, AdShowOutcome::Watch, 60, false},
      {AdFormat::Interstitial, AdShowOutcome::CloseEarly, 60, false},
      {AdFormat::Interstitial, AdShowOutcome::Hang, 2400, false},
      {AdFormat::Interstitial, AdShowOutcome::FailToShow, 0, false},
      {AdFormat::Rewarded, AdShowOutcome::Watch, 120, true},
      {AdFormat::Rewarded, AdShowOutcome::CloseEarly, 60, false},
      {AdFormat::Rewarded, AdShowOutcome::Hang, 2400, false},
      {AdFormat::Rewarded, AdShowOutcome::FailToShow, 0, false},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << AdFormatName(c.format) << " " << static_cast<int>(c.outcome));
    // Starts from fresh settings in each pass, so the outcome set for one case does not carry over
    // to the next.
    AdNetworkSettings s = Instant();
    s.Behaviour(c.format).show = c.outcome;
    Use(s);
    std::shared_ptr<AdFullScreen> ad;
    std::vector<std::string> trace;
    auto onReward = [&](const AdReward& r) { trace.push_back("reward " + r.type); };
    if (c.format == AdFormat::Interstitial)
      ad = LoadedInterstitial();
    else
      ad = LoadedRewarded();
    ASSERT_TRUE(ad);
    ad->onClosed.Subscribe([&] { trace.push_back("closed"); });
    ad->onFailedToShow.Subscribe([&](const AdError&) { trace.push_back("failed"); });
    ASSERT_TRUE(ad->CanShow());
    // Only the rewarded type takes a reward callback, so the call is chosen by the ad's real type;
    // the interstitial cases never hand over onReward.
    if (auto* r = dynamic_cast<AdRewarded*>(ad.get()))
      r->Show(onReward);
    else
      static_cast<AdInterstitial*>(ad.get())->Show();
    EXPECT_TRUE(trace.empty());
    // Asking to show uses the ad up at once, before the outcome is known, and that includes the
    // cases that go on to fail.
    EXPECT_FALSE(ad->CanShow());
    if (c.framesToClose == 0) {
      Frames(1, kDt);
      EXPECT_EQ(trace, (std::vector<std::string>{"failed"}));
      continue;
    }
    Frames(c.framesToClose, kDt);
    // The streamed trace.front() is evaluated only when the check fails, which is when the trace
    // has an element to read.
    EXPECT_TRUE(trace.empty()) << trace.front();
    Frames(1, kDt);
    std::vector<std::string> want;
    // The order matters: the reward must be raised before the close, so that a game resuming on
    // close already knows whether it was earned.
    if (c.rewarded) want.push_back("reward coins");
    want.push_back("closed");
    EXPECT_EQ(trace, want);
    EXPECT_FALSE(net->fullScreenUp());
  }
}

TEST_F(AdNetworkTest, AnExpiredAdCannotBeShownAndFailsIfAsked) {
  AdNetworkSettings s = Instant();
  s.interstitial.showScript = {AdShowOutcome::Expired};
  Use(s);
  auto ad = LoadedInterstitial();
  // The expiry is visible before any attempt to show. A caller that ignores it gets a failure
  // event from the pump instead of an ad on screen.
  EXPECT_FALSE(ad->CanShow());
  std::string error;
  ad->onFailedToShow.Subscribe([&](const AdError& e) { error = e.message; });
  ad->Show();
  Frames(1, kDt);
  EXPECT_EQ(error, "The ad has expired");
  auto next = LoadedInterstitial();  // the script is used up: the default Watch
  EXPECT_TRUE(next->CanShow());
}

TEST_F(AdNetworkTest, OneFullScreenAtATimeAndEachAdOnce) {
  auto first = LoadedInterstitial();
  auto second = LoadedInterstitial();
  std::vector<std::string> errors;
  auto record = [&](const AdError& e) { errors.push_back(e.message); };
  first->onFailedToShow.Subscribe(record);
  second->onFailedToShow.Subscribe(record);
  first->Show();
  // Both refusals are queued in call order and delivered by the same pump: the second ad is
  // blocked by the first, and the first cannot be shown twice. Neither disturbs the show in
  // progress.
  second->Show();
  first->Show();
  Frames(1, kDt);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Another full-screen ad is showing", "The ad has already been shown"}));
  EXPECT_TRUE(first->showing());
}

TEST_F(AdNetworkTest, DestroyingAShowingAdTakesItDownSilently) {
  auto ad = LoadedRewarded();
  int events = 0;
  ad->onClosed.Subscribe([&] { ++events; });
  ad->Show([&](const AdReward&) { ++events; });
  Frames(1, kDt);
  ASSERT_TRUE(net->headlessPresenter()->fullScreen());
  ad->Destroy();
  EXPECT_FALSE(net->headlessPresenter()->fullScreen());
  EXPECT_FALSE(net->fullScreenUp());
  // 200 frames is about 3.3 s, past the 2 s at which the reward and close would have come, so a
  // timer left running would be counted.
  Frames(200, kDt);
  EXPECT_EQ(events, 0);
}

TEST_F(AdNetworkTest, AnAdDroppedWhileShowingLeavesTheScreen) {
  {
    // The test's only handle goes at the end of this block, and the show ends with it, without a
    // frame in between. A caller therefore has to hold its ad for as long as it is to stay up.
    auto ad = LoadedInterstitial();
    ad->Show();
  }
  EXPECT_FALSE(net->fullScreenUp());
  EXPECT_FALSE(net->headlessPresenter()->fullScreen());
}

// The network makes the advertisements and banner views their owners let go again, as new: what
// was subscribed to or queued for an earlier life does not reach the next one.
TEST_F(AdNetworkTest, AnAdOrViewMadeAgainStartsAfresh) {
  auto first = LoadedInterstitial();
  int oldEvents = 0;
  first->onClosed.Subscribe([&] { ++oldEvents; });
  first->Show();
  // 60 quiet frames, the close on the 61st, and one to spare.
  Frames(62, kDt);  // shown for a second, closed
  ASSERT_EQ(oldEvents, 1);
  // Kept for its address alone and not dereferenced after the reset. The ASSERT on it below proves
  // that the object really was reused; without that the remaining checks would say nothing about
  // leftovers.
  const AdFullScreen* object = first.get();
  const uint64_t firstId = first->id();
  first.reset();
  auto second = LoadedInterstitial();
  ASSERT_EQ(second.get(), object);
  EXPECT_NE(second->id(), firstId);
  EXPECT_TRUE(second->CanShow());
  int newEvents = 0;
  second->onClosed.Subscribe([&] { ++newEvents; });
  second->Show();
  Frames(62, kDt);
  EXPECT_EQ(oldEvents, 1);
  EXPECT_EQ(newEvents, 1);

  // A view let go with its load in flight: the load's result does not reach the view's next life.
  auto banner = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  banner->Load({});
  const AdBanner* view = banner.get();
  banner.reset();
  auto again = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  ASSERT_EQ(again.get(), view);
  int loaded = 0;
  again->onLoaded.Subscribe([&] { ++loaded; });
  Frames(2, kDt);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(again->loaded());
  // The reused view is not merely silent: a load of its own still reaches its new subscriber.
  again->Load({});
  Frames(1, kDt);
  EXPECT_EQ(loaded, 1);
}

TEST_F(AdNetworkTest, AnAdOutlivingItsNetworkIsInert) {
  auto ad = LoadedInterstitial();
  auto banner = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  // Destroys the network while the test still holds an ad and a banner. Every call on them
  // afterwards, and their release, must get by without it, and `net` may not be used from here on.
  engine.reset();
  EXPECT_FALSE(ad->CanShow());
  ad->Show();
  banner->Load({});
  banner->Show();
  ad.reset();
  banner.reset();
}

TEST_F(AdNetworkTest, SettingsComeFromTheAssetRecordAndBadValuesAreNamed) {
  WriteAsset("settings/ads.json", R"({"type": "AdNetworkSettings", "testDeviceId": "DEV-1",
    "interstitialUnit": {"android": "int-a", "ios": "int-i"},
    "interstitial": {"fill": 2, "loadSeconds": -1, "loadScript": ["Empty"], "showScript": ["Hang"]}})");
  // Drops earlier messages, so the Contains checks below can match only what reading this record
  // logs.
  log->Clear();
  auto loaded = AdNetwork::FromAssets(*engine);
  const AdNetworkSettings& s = loaded->settings();
  EXPECT_EQ(s.testDeviceId, "DEV-1");
  EXPECT_EQ(s.Units(AdFormat::Interstitial).android, "int-a");
  EXPECT_EQ(s.Units(AdFormat::Interstitial).ios, "int-i");
  // Out-of-range values are pulled to the nearest bound and reported with the record's path and
  // field: fill 2 becomes 1 and loadSeconds -1 becomes 0. The valid fields beside them are kept.
  EXPECT_EQ(s.interstitial.fill, 1);
  EXPECT_EQ(s.interstitial.loadSeconds, 0);
  EXPECT_EQ(s.interstitial.loadScript, std::vector<AdLoadOutcome>{AdLoadOutcome::Empty});
  EXPECT_TRUE(log->Contains("settings/ads.json: interstitial.fill must be between 0 and 1; using 1"));
  EXPECT_TRUE(log->Contains("settings/ads.json: interstitial.loadSeconds must be 0 or more; using 0"));
}

TEST_F(AdNetworkTest, AMissingOrBrokenRecordGivesDefaultsAndAnError) {
  log->Clear();
  AdNetwork::FromAssets(*engine);
  EXPECT_TRUE(log->Contains("settings/ads.json: missing"));
  WriteAsset("settings/ads.json", R"({"type": "AdNetworkSettings", "banner": {"fil": 1}})");
  MakeEngine();
  log->Clear();
  auto n = AdNetwork::FromAssets(*engine);
  EXPECT_TRUE(log->Contains("settings/ads.json"));
  EXPECT_TRUE(log->Contains("fil"));
  EXPECT_EQ(n->settings().banner.fill, 1);
}

TEST_F(AdNetworkTest, RequestConfigAndPauseSwitchAreKept) {
  net->SetRequestConfig({{"SIMULATOR", "DEV-1"}});
  net->SetPauseAppOnBackground(true);
  EXPECT_EQ(net->requestConfig().testDeviceIds, (std::vector<std::string>{"SIMULATOR", "DEV-1"}));
  EXPECT_TRUE(net->pauseAppOnBackground());
  // The static lookup finds the very network that the fixture added to the engine.
  EXPECT_EQ(AdNetwork::Find(), net);
}

}  // namespace
