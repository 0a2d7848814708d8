// The rewarded controller over the stand-in network: shown with and without the reward, the stored
// reward, not-ready requests, and the flags the skip-offer screen reads.
#include "Ads/RewardedController.h"
#include "ads_fixture.h"
#include "engine/data/store.h"

using namespace eng;
using ads_test::kDt;

namespace {

// Drives the rewarded controller over a scripted network and checks what a show leaves behind: the
// flag, the pending name and value, and the entry in the engine's store. A request records the
// caller's key and amount and clears the flag; watching to the end writes the amount to the store
// and raises the flag. After a show a new load starts, so the tests also count loads. Scripts and
// delays must be set before the frame whose load they are to affect.
class RewardedTest : public ads_test::AdsTest {
 protected:
  RewardedController* Ready() {
    RewardedController* c = Add<RewardedController>();
    Frames(1, kDt);
    EXPECT_TRUE(c->canShowAds());
    return c;
  }
  int Rewardeds() { return Loads(AdFormat::Rewarded); }
  KeyValueStore& store() { return engine->store(); }
};

// One expected value, rewarded, covers both the flag and the stored key, since the two must agree.
struct WatchCase {
  const char* name;
  AdShowOutcome outcome;
  bool rewarded;
};

TEST_F(RewardedTest, AShownAdPaysOnlyWhenWatchedToTheEnd) {
  const WatchCase cases[] = {{"watched", AdShowOutcome::Watch, true},
                             {"closed early", AdShowOutcome::CloseEarly, false},
                             {"failed to show", AdShowOutcome::FailToShow, false}};
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ScriptShows(AdFormat::Rewarded, {c.outcome});
    RewardedController* r = Ready();
    r->ShowRewardedInterstitialAd("", 1);
    EXPECT_EQ(Lines("[RewardedController] Showing rewarded ad").size(), 1u);
    EXPECT_FALSE(r->canTakeReward);
    // Three seconds outlast the 2 s countdown and leave time for the reload that is checked below.
    Run(3);
    EXPECT_EQ(r->canTakeReward, c.rewarded);
    EXPECT_EQ(store().HasKey(""), c.rewarded);
    // Paying out resets the pending pair to "null" and 0, so the same reward cannot be read from
    // it again. Without a payout the caller's name and value stay as they were given.
    if (c.rewarded) {
      EXPECT_EQ(store().GetInt("", -1), 1);
      EXPECT_EQ(r->dataName, "null");
      EXPECT_EQ(r->dataValue, 0);
    } else {
      EXPECT_EQ(r->dataName, "");
      EXPECT_EQ(r->dataValue, 1);
    }
    EXPECT_EQ(Rewardeds(), 2);  // a fresh load after the show
    EXPECT_TRUE(r->canShowAds());
  }
}

TEST_F(RewardedTest, TheRewardIsStoredUnderTheCallersKey) {
  RewardedController* r = Ready();
  r->ShowRewardedInterstitialAd("SkipTokens", 5);
  EXPECT_EQ(r->dataName, "SkipTokens");
  EXPECT_EQ(r->dataValue, 5);
  // At 1.75 s the countdown is still running and the flag is down; at 2.25 s it is over and the
  // five tokens are stored.
  Run(1.75f);  // the countdown is 2 s
  EXPECT_FALSE(r->canTakeReward);
  Run(0.5f);
  EXPECT_TRUE(r->canTakeReward);
  EXPECT_EQ(store().GetInt("SkipTokens"), 5);
}

TEST_F(RewardedTest, WithoutAReadyAdTheRequestWarnsAndLoads) {
  // Three errors use up exactly one series. The fourth load, started by the request below, lies
  // beyond the script and fills.
  Script(AdFormat::Rewarded, {AdLoadOutcome::Error, AdLoadOutcome::Error, AdLoadOutcome::Error});
  RewardedController* r = Add<RewardedController>();
  Frames(1, kDt);
  Run(10);  // a failed series
  EXPECT_FALSE(r->canShowAds());
  EXPECT_EQ(Lines("[RewardedController] Max load attempts reached").size(), 1u);
  EXPECT_EQ(Lines("[RewardedController] Failed to load rewarded ad: No fill").size(), 3u);
  r->ShowRewardedInterstitialAd("", 1);
  EXPECT_EQ(Lines("[RewardedController] Rewarded ad not ready, loading new ad...").size(), 1u);
  EXPECT_EQ(Rewardeds(), 4);
  EXPECT_FALSE(r->canTakeReward);
  // The request does not wait for its load: the new advertisement becomes ready but is not shown,
  // so no reward is stored and the player has to ask again.
  Frames(1, kDt);
  EXPECT_TRUE(r->canShowAds());
  EXPECT_FALSE(store().HasKey(""));
}

TEST_F(RewardedTest, CanTakeRewardStaysUntilTheNextRequest) {
  RewardedController* r = Ready();
  r->ShowRewardedInterstitialAd("", 1);
  Run(3);
  ASSERT_TRUE(r->canTakeReward);
  Run(20);
  EXPECT_TRUE(r->canTakeReward);
  // The flag falls as soon as a request is made, not with time, so a reader must take the reward
  // before asking for another show.
  r->ShowRewardedInterstitialAd("", 1);
  EXPECT_FALSE(r->canTakeReward);
}

TEST_F(RewardedTest, NoAdCanBeShownDuringTheStartUpWait) {
  status->SetMode(ReachabilityMode::Offline);
  RewardedController* r = Add<RewardedController>();
  Frames(1, kDt);
  // 20 s is short of the 30 s after which an offline controller starts anyway, so nothing has been
  // loaded yet.
  Run(20);
  EXPECT_FALSE(r->canShowAds());
  status->SetMode(ReachabilityMode::Online);
  // Coming online ends the wait early: the advertisement is ready by 25 s, before the limit is
  // reached.
  Run(5);
  EXPECT_TRUE(r->canShowAds());
  EXPECT_EQ(network->requestConfig().testDeviceIds, (std::vector<std::string>{"SIMULATOR", "TEST-DEVICE"}));
}

TEST_F(RewardedTest, ARequestWhileALoadIsInFlightStartsNoOther) {
  AdNetworkSettings s = network->settings();
  s.rewarded.loadSeconds = 1;
  network->SetSettings(s);
  RewardedController* r = Add<RewardedController>();
  Frames(1, kDt);
  r->ShowRewardedInterstitialAd("", 1);
  r->ShowRewardedInterstitialAd("", 1);
  // Both requests find nothing ready, yet they leave the load under way alone instead of starting
  // a second and a third.
  EXPECT_EQ(Rewardeds(), 1);
  Run(1);
  EXPECT_TRUE(r->canShowAds());
}

TEST_F(RewardedTest, TheGameStoppedDoesNotStopTheAd) {
  RewardedController* r = Ready();
  engine->time().SetTimeScale(0);
  r->ShowRewardedInterstitialAd("", 1);
  Run(3);
  EXPECT_TRUE(r->canTakeReward);
  EXPECT_TRUE(r->canShowAds());  // the reload is the network's, in real time
}

TEST_F(RewardedTest, ClearEmptiesTheEventSlotAndGivesTheController) {
  RewardedController* r = Add<RewardedController>();
  r->rewardEvent = [] {};
  EXPECT_EQ(r->Clear(), r);
  EXPECT_FALSE(r->rewardEvent);
  r->Write("anything");
}

TEST_F(RewardedTest, DestroyingTheControllerTakesItsAdDown) {
  RewardedController* r = Ready();
  r->ShowRewardedInterstitialAd("", 1);
  ASSERT_TRUE(network->fullScreenUp());
  engine->DestroyImmediate(&r->object());
  EXPECT_FALSE(network->fullScreenUp());
  // Five seconds exceed the 2 s countdown, so a payout that survived its controller would have
  // reached the store by now.
  Run(5);
  EXPECT_FALSE(store().HasKey(""));
}

}  // namespace
