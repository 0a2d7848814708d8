// The game's advertising at rest, the facade and its three controllers with their advertisements
// loaded and the banner up, allocates nothing per frame.
#include <gtest/gtest.h>

#include "Ads/AdsController.h"
#include "ads_fixture.h"

#include "support/counting_new.h"

using namespace eng;

namespace {

class AdsIdleTest : public ads_test::AdsTest {};

TEST_F(AdsIdleTest, AnIdleFrameWithTheControllersAllocatesNothing) {
  Object& o = engine->CreateObject("AdsController");
  AdsController* ads = o.AddComponent<AdsController>();
  ads->bannerController = o.AddComponent<BannerController>();
  ads->interstitalController = o.AddComponent<InterstitalController>();
  ads->rewardedController = o.AddComponent<RewardedController>();
  Frames(1, ads_test::kDt);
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
