// The advertising facade: connectivity and controller tests before each forward, the interstitial
// callback's exactly-once promise across {offline, online without controller, online with
// controller} x {callback, none}, and the facade as the scene's single instance.
#include "Ads/AdsController.h"
#include "Ads/AdsEvents.h"
#include "ads_fixture.h"
#include "engine/data/loader.h"
#include "engine/data/store.h"

using namespace eng;
using ads_test::kDt;

namespace {

class AdsControllerTest : public ads_test::AdsTest {};

// The facade checks the connection first and the controller second, so these three states cover
// its ways through ShowInterstital.
enum class Setup { Offline, OnlineWithoutController, OnlineWithController };

struct FacadeCase {
  const char* name;
  Setup setup;
  // When false, ShowInterstital is called with no argument, which must work in each state too.
  bool withCallback;
};

TEST_F(AdsControllerTest, TheInterstitialCallbackRunsExactlyOnceInEverySetUp) {
  const FacadeCase cases[] = {
      {"offline, callback", Setup::Offline, true},
      {"offline, none", Setup::Offline, false},
      {"online without controller, callback", Setup::OnlineWithoutController, true},
      {"online without controller, none", Setup::OnlineWithoutController, false},
      {"online with controller, callback", Setup::OnlineWithController, true},
      {"online with controller, none", Setup::OnlineWithController, false},
  };
  for (const FacadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp once before the test body. Running it again gives each case new
    // modules and refreshes the status and network pointers.
    SetUp();
    // Wired has to come before the switch to offline, because it runs a frame online in which the
    // first advertisements load.
    AdsController* ads = Wired();
    if (c.setup == Setup::OnlineWithoutController) ads->interstitalController = nullptr;
    if (c.setup == Setup::Offline) status->SetMode(ReachabilityMode::Offline);
    // Drops the lines logged while loading, so the checks below see only what the show itself
    // writes.
    log->Clear();
    int calls = 0;
    if (c.withCallback)
      ads->ShowInterstital([&] { ++calls; });
    else
      ads->ShowInterstital();

    // With no advertisement to wait for, the callback runs inside the call. With a controller it
    // has to wait until the advertisement is over.
    const bool atOnce = c.setup != Setup::OnlineWithController;
    EXPECT_EQ(calls, atOnce && c.withCallback ? 1 : 0);
    EXPECT_EQ(network->fullScreenUp(), !atOnce);
    const bool warned = c.setup == Setup::OnlineWithoutController;
    EXPECT_EQ(Lines("[AdsController] InterstitalController is null!").size(), warned ? 1u : 0u);
    if (c.setup == Setup::Offline) {
      // Being offline is passed over in silence, without even the warning about a missing
      // controller.
      EXPECT_TRUE(log->lines().empty());
    }
    // Ten seconds is 40 frames of 0.25 s, far longer than the 1 s an advertisement stays up. A
    // late or second callback would show in the count.
    Run(10);
    EXPECT_EQ(calls, c.withCallback ? 1 : 0);
    EXPECT_FALSE(network->fullScreenUp());
  }
}

TEST_F(AdsControllerTest, OfflineTheBannerIsNeitherShownNorRemembered) {
  AdsController* ads = Wired();
  status->SetMode(ReachabilityMode::Offline);
  ads->ShowBanner();
  EXPECT_EQ(screen().visibleBannerCount(), 0);
  status->SetMode(ReachabilityMode::Online);
  // Gives a remembered show time to appear. None does, so the banner needs a new ShowBanner once
  // online.
  Run(10);
  EXPECT_EQ(screen().visibleBannerCount(), 0);
  ads->ShowBanner();
  EXPECT_EQ(screen().visibleBannerCount(), 1);
  ads->HideBanner();
  EXPECT_EQ(screen().visibleBannerCount(), 0);
}

TEST_F(AdsControllerTest, AHideWhileTheBannerLoadsCancelsTheShow) {
  AdsController* ads = Wired();
  // Wired leaves a loaded banner behind, which ShowBanner would show at once. Destroying it forces
  // a new load that the hide can overtake.
  ads->bannerController->DestroyAds();
  ads->ShowBanner();  // not loaded: requests and remembers the show
  ads->HideBanner();
  // Loads take 0 s in the fixture, so one frame delivers the banner. It arrives loaded but stays
  // hidden.
  Frames(1, kDt);
  EXPECT_TRUE(ads->bannerController->isLoaded());
  EXPECT_EQ(screen().visibleBannerCount(), 0);
}

TEST_F(AdsControllerTest, RewardedRequestsAreForwardedOnlineOrNot) {
  AdsController* ads = Wired();
  status->SetMode(ReachabilityMode::Offline);
  // The advertisement was loaded while online, so it can still be shown. Unlike the banner and
  // interstitial calls, this one isn't stopped by the offline state.
  ads->ShowRewarded();
  EXPECT_EQ(Lines("[RewardedController] Showing rewarded ad").size(), 1u);
  EXPECT_EQ(ads->rewardedController->dataName, "");
  EXPECT_EQ(ads->rewardedController->dataValue, 1);
  // Three seconds outlast the fixture's 2 s reward countdown, so the reward has been earned by the
  // checks below.
  Run(3);
  EXPECT_TRUE(ads->rewardedController->canTakeReward);
  EXPECT_EQ(engine->store().GetInt("", -1), 1);
}

TEST_F(AdsControllerTest, AFacadeMadeOnDemandHasNoControllers) {
  // No facade exists yet, so Instance() creates an object for it, with none of the three
  // controllers set.
  AdsController* ads = AdsController::Instance();
  ASSERT_TRUE(ads);
  EXPECT_EQ(ads->object().name(), "AdsController");
  log->Clear();
  ads->ShowBanner();
  ads->HideBanner();
  ads->ShowRewarded("key", 3);
  // Missing banner and rewarded controllers are skipped without a message; only the interstitial
  // call warns, and it still runs its callback.
  EXPECT_TRUE(log->lines().empty());
  int calls = 0;
  ads->ShowInterstital([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Lines("[AdsController] InterstitalController is null!").size(), 1u);
  EXPECT_EQ(Loads(AdFormat::Banner) + Loads(AdFormat::Interstitial) + Loads(AdFormat::Rewarded), 0);
}

TEST_F(AdsControllerTest, TheSceneFacadeIsTheInstanceWithItsControllersWired) {
  // All three references give id 1, the object's own id, and the components have none. Each field
  // therefore has to pick the component of its own type on that object.
  WriteAsset("game.json", R"({"objects": [{"id": 1, "name": "AdsController", "components": [
      {"type": "AdsController", "bannerController": 1, "interstitalController": 1, "rewardedController": 1},
      {"type": "BannerController"}, {"type": "InterstitalController"}, {"type": "RewardedController"}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("game.json"));
  AdsController* ads = AdsController::Instance();
  ASSERT_TRUE(ads);
  // Instance() must find the facade from the scene and not create a second one beside it.
  EXPECT_EQ(engine->FindAll<AdsController>().size(), 1u);
  ASSERT_TRUE(ads->bannerController);
  ASSERT_TRUE(ads->interstitalController);
  ASSERT_TRUE(ads->rewardedController);
  // The controllers make their first requests on this frame, and the advertisements must have
  // loaded before the ready checks.
  Frames(1, kDt);
  EXPECT_TRUE(ads->interstitalController->isAdReady());
  EXPECT_TRUE(ads->rewardedController->canShowAds());
  ads->ShowBanner();
  EXPECT_EQ(screen().visibleBannerCount(), 1);
}

TEST(AdsEvents, EachInvokeRaisesItsOwnCallbackOnlyWhenSet) {
  AdsEvents events;
  // No callback is set yet, so these five calls only have to return without calling an empty
  // function.
  events.InvokeAdLoaded();
  events.InvokeAdFailedToLoad();
  events.InvokeAdFailedToShow();
  events.InvokeAdClosed();
  events.InvokeUserEarnedReward();
  std::string raised;
  events.OnAdLoadedEvent = [&] { raised += "L"; };
  events.OnAdFailedToLoadEvent = [&] { raised += "F"; };
  events.OnAdFailedToShowEvent = [&] { raised += "S"; };
  events.OnAdClosedEvent = [&] { raised += "C"; };
  events.OnUserEarnedRewardEvent = [&] { raised += "R"; };
  // Invoked in the reverse of the order the callbacks were set. Each adds its own letter, so a
  // swapped, missing or doubled call would change the string.
  events.InvokeUserEarnedReward();
  events.InvokeAdClosed();
  events.InvokeAdFailedToShow();
  events.InvokeAdFailedToLoad();
  events.InvokeAdLoaded();
  EXPECT_EQ(raised, "RCSFL");
}

}  // namespace

namespace {

class AdsMethodsTest : public ads_test::AdsTest {};

// Designers bind buttons to the facade's methods by name: the forms without a callback.
TEST_F(AdsMethodsTest, TheFacadesDesignerMethodsForwardWithTheDefaults) {
  Object& o = engine->CreateObject("AdsController");
  AdsController* ads = o.AddComponent<AdsController>();
  ads->interstitalController = o.AddComponent<InterstitalController>();
  ads->rewardedController = o.AddComponent<RewardedController>();
  Frames(1, kDt);
  // Looks the methods up by name in the registry and calls them through it, not through the C++
  // members.
  const TypeInfo* type = Registry::Get().Of<AdsController>();
  ASSERT_TRUE(type);
  for (const char* name : {"ShowBanner", "HideBanner", "ShowInterstital", "ShowRewarded"})
    ASSERT_TRUE(type->FindMethod(name)) << name;
  // An empty Value stands for a binding without an argument, so this reaches the form that takes
  // no callback.
  type->FindMethod("ShowInterstital")->call(ads, Value{});
  EXPECT_TRUE(network->fullScreenUp());
  // The interstitial has to close first, 1 s after it opened. Otherwise the last fullScreenUp
  // check could pass because of it and not the rewarded advertisement.
  Run(5);
  type->FindMethod("ShowRewarded")->call(ads, Value{});
  EXPECT_EQ(ads->rewardedController->dataName, "");
  EXPECT_EQ(ads->rewardedController->dataValue, 1);
  EXPECT_TRUE(network->fullScreenUp());
}

}  // namespace
