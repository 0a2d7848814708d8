// The game's advertising allocates nothing per frame: at rest, the facade and its three controllers
// with their advertisements loaded and the banner up; and in use, once a first round of shows and
// loads has warmed the ad network up.
#include <gtest/gtest.h>

#include "Ads/AdsController.h"
#include "ads_fixture.h"

#include "support/counting_new.h"

using namespace eng;

namespace {

class AdsIdleTest : public ads_test::AdsTest {};

TEST_F(AdsIdleTest, AnIdleFrameWithTheControllersAllocatesNothing) {
  AdsController* ads = Wired();
  ads->ShowBanner();
  ads->ShowInterstital([] {});
  Run(5);  // shown, closed, handed over, reloaded
  ASSERT_TRUE(ads->interstitalController->isAdReady());
  ASSERT_TRUE(ads->rewardedController->canShowAds());
  ASSERT_EQ(screen().visibleBannerCount(), 1);
  ASSERT_EQ(network->queuedCount(), 0u);

  g_allocations = 0;
  g_counting = true;
  Frames(600, ads_test::kDt);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace

namespace {

// An interstitial shown, closed, handed over and reloaded; a rewarded advertisement watched, its
// reward stored, and reloaded; the banner requested and shown again.
TEST_F(AdsIdleTest, ShowsAndLoadsAfterTheFirstAllocateNothing) {
  AdsController* ads = Wired();
  int closed = 0;
  auto round = [&] {
    ads->ShowInterstital([&closed] { ++closed; });
    Run(3);
    ads->ShowRewarded("", 1);
    Run(3);
    ads->bannerController->Request();
    Run(1);
    ads->ShowBanner();
    Run(1);
  };
  Run(1);
  round();
  ASSERT_EQ(closed, 1);
  // Log lines are kept by a capture and written out with their level: neither is the ads' cost.
  log.reset();
  const bool toStderr = Log::StderrEnabled();
  Log::SetStderrEnabled(false);
  g_allocations = 0;
  g_counting = true;
  round();
  g_counting = false;
  Log::SetStderrEnabled(toStderr);
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(ads->rewardedController->canTakeReward);
  EXPECT_TRUE(ads->interstitalController->isAdReady());
  EXPECT_TRUE(ads->rewardedController->canShowAds());
  EXPECT_EQ(screen().visibleBannerCount(), 1);
}

}  // namespace
