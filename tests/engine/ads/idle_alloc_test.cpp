// With nothing loading, showing or queued, a frame of the ad network's pump allocates nothing,
// also with a banner on screen and a loaded advertisement held.
#include <gtest/gtest.h>

#include "engine/ads/ad_network.h"
#include "engine/net/reachability.h"
#include "support/fixture.h"

#include "support/counting_new.h"

using namespace eng;

namespace {

class AdIdleTest : public testing_support::EngineTest {};

TEST_F(AdIdleTest, AnIdleFrameAllocatesNothing) {
  engine->AddModule(std::make_unique<NetworkStatus>(ReachabilityMode::Online));
  AdNetworkSettings s;
  s.initSeconds = 0;
  s.banner.loadSeconds = 0;
  s.interstitial.loadSeconds = 0;
  AdNetwork& net = engine->AddModule(std::make_unique<AdNetwork>(*engine, s));
  net.Initialize([] {});
  auto banner = net.CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  banner->Load({});
  banner->Show();
  std::shared_ptr<AdInterstitial> held;
  net.LoadInterstitial("unit", {}, [&](std::shared_ptr<AdInterstitial> ad, const AdError*) { held = ad; });
  Frames(10);
  ASSERT_TRUE(held);
  ASSERT_TRUE(banner->visible());
  ASSERT_EQ(net.queuedCount(), 0u);

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 600; ++i) net.Update();
  Frames(600);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);

  g_counting = true;  // the counter does see the network allocate when it has work
  auto another = net.CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  g_counting = false;
  EXPECT_GT(g_allocations.load(), 0);
}

}  // namespace
