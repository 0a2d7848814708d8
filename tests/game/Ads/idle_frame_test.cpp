// The game's advertising at rest, the facade and its three controllers with their advertisements
// loaded and the banner up, allocates nothing per frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Ads/AdsController.h"
#include "ads_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that through the inlined operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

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
