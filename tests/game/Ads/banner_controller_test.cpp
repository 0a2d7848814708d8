// The banner controller over the stand-in network: the start-up wait, the retry series, showing
// and hiding around loads, and the two mended cases (a late retry, a hide during a load).
#include "Ads/BannerController.h"
#include "ads_fixture.h"

using namespace eng;
using ads_test::kDt;

namespace {

class BannerTest : public ads_test::AdsTest {
 protected:
  int Banners() { return Loads(AdFormat::Banner); }
  int Visible() { return screen().visibleBannerCount(); }
};

TEST_F(BannerTest, OnlineAtStartTheRequestIsMadeOnTheFirstFrame) {
  BannerController* b = Add<BannerController>();
  EXPECT_EQ(Banners(), 0);
  Frames(1, kDt);
  EXPECT_EQ(Banners(), 1);
  EXPECT_TRUE(b->isLoaded());
  EXPECT_EQ(b->bannerView->unitId(), "banner-a");
  EXPECT_EQ(b->bannerView->edge(), BannerEdge::Bottom);
  EXPECT_EQ(b->bannerView->size(), AdSize::Standard());
  EXPECT_FALSE(b->adsIsShow);
  EXPECT_EQ(Visible(), 0);
  EXPECT_EQ(Lines("[BannerController] Banner loaded successfully").size(), 1u);
}

TEST_F(BannerTest, OfflineUntilTwelveSecondsTheRequestIsMadeAtTheTestAtFifteen) {
  status->SetMode(ReachabilityMode::Offline);
  Add<BannerController>();
  Frames(1, kDt);  // start-up: the first test, at 0 s
  Run(12);
  status->SetMode(ReachabilityMode::Online);
  Run(2.75f);  // 14.75 s after start
  EXPECT_EQ(Banners(), 0);
  Frames(1, kDt);  // 15 s
  EXPECT_EQ(Banners(), 1);
}

TEST_F(BannerTest, OfflineThroughoutTheRequestComesAfterSixWaitsAndIsRetriedTwice) {
  status->SetMode(ReachabilityMode::Offline);
  Add<BannerController>();
  Frames(1, kDt);
  Run(29.75f);
  EXPECT_EQ(Banners(), 0);
  Frames(1, kDt);  // 30 s
  EXPECT_EQ(Banners(), 1);
  Run(1.75f);
  EXPECT_EQ(Banners(), 1);
  Frames(1, kDt);  // 32 s
  EXPECT_EQ(Banners(), 2);
  Run(2);  // 34 s
  EXPECT_EQ(Banners(), 3);
  Run(10);
  EXPECT_EQ(Banners(), 3);
  EXPECT_EQ(Lines("Max load attempts reached").size(), 1u);
}

TEST_F(BannerTest, ThreeFailuresRetryTwiceThenStopAndDropAPendingShow) {
  Script(AdFormat::Banner, {}, 0);
  BannerController* b = Add<BannerController>();
  Frames(1, kDt);
  b->Show();  // fails too: counted in the same series
  Run(10);
  const std::vector<std::string> want = {
      "[BannerController] Banner load failed: No fill",
      "[BannerController] Retrying banner load... Attempt 2/3",
      "[BannerController] Banner load failed: No fill",
      "[BannerController] Retrying banner load... Attempt 3/3",
      "[BannerController] Banner load failed: No fill",
      "[BannerController] Max load attempts reached",
  };
  std::vector<std::string> got;
  for (const LogLine& l : log->lines())
    for (const char* part : {"load failed", "Retrying", "Max load"})
      if (l.text.find(part) != std::string::npos) got.push_back(l.text);
  EXPECT_EQ(got, want);
  EXPECT_EQ(Banners(), 3);
  EXPECT_EQ(Lines("Retrying").size(), 2u);

  // The pending show was dropped: a later fill does not show the banner by itself.
  Script(AdFormat::Banner, {}, 1);
  Run(5);
  EXPECT_FALSE(b->isLoaded());
  // The next show starts a series counted from zero.
  Script(AdFormat::Banner, {}, 0);
  log->Clear();
  b->Show();
  Frames(1, kDt);
  EXPECT_EQ(Lines("Attempt 2/3").size(), 1u);
}

TEST_F(BannerTest, AFailureAfterASuccessCountsFromOne) {
  Script(AdFormat::Banner, {AdLoadOutcome::Error, AdLoadOutcome::Fill, AdLoadOutcome::Error});
  BannerController* b = Add<BannerController>();
  Frames(1, kDt);
  Run(2);
  ASSERT_TRUE(b->isLoaded());
  log->Clear();
  b->Request();
  Frames(1, kDt);
  EXPECT_EQ(Lines("Retrying banner load... Attempt 2/3").size(), 1u);
}

TEST_F(BannerTest, ShowIsIdempotentAndHideThenShowShowsAgain) {
  BannerController* b = Add<BannerController>();
  Frames(1, kDt);
  b->Show();
  b->Show();
  EXPECT_TRUE(b->adsIsShow);
  EXPECT_EQ(Visible(), 1);
  EXPECT_EQ(Banners(), 1);
  b->Hide();
  EXPECT_FALSE(b->adsIsShow);
  EXPECT_EQ(Visible(), 0);
  b->Show();
  EXPECT_EQ(Visible(), 1);
  EXPECT_TRUE(Lines("not loaded yet").empty());
}

TEST_F(BannerTest, AShowBeforeTheLoadWarnsAndShowsWhenItArrives) {
  BannerController* b = Add<BannerController>();
  b->Show();  // before the first frame
  EXPECT_EQ(Lines("[BannerController] Banner not loaded yet, requesting...").size(), 1u);
  Frames(1, kDt);  // the start-up resets the controller's state and requests afresh
  EXPECT_EQ(Visible(), 0);
  b->DestroyAds();
  b->Show();
  EXPECT_EQ(Visible(), 0);
  Frames(1, kDt);
  EXPECT_TRUE(b->adsIsShow);
  EXPECT_EQ(Visible(), 1);
}

TEST_F(BannerTest, AHideWhileLoadingWinsOverTheEarlierShow) {
  BannerController* b = Add<BannerController>();
  Frames(1, kDt);
  b->DestroyAds();
  b->Show();
  b->Hide();
  Frames(1, kDt);
  EXPECT_TRUE(b->isLoaded());
  EXPECT_FALSE(b->adsIsShow);
  EXPECT_EQ(Visible(), 0);
}

TEST_F(BannerTest, ARetryDueAfterTheBannerWasShownLeavesItAlone) {
  Script(AdFormat::Banner, {AdLoadOutcome::Error});
  BannerController* b = Add<BannerController>();
  Frames(1, kDt);  // the start-up load fails; a retry waits 2 s
  b->Show();       // requests at once; the load fills and the banner shows
  Frames(1, kDt);
  ASSERT_EQ(Visible(), 1);
  std::shared_ptr<AdBanner> shown = b->bannerView;
  Run(5);
  EXPECT_EQ(b->bannerView, shown);
  EXPECT_EQ(Visible(), 1);
  EXPECT_EQ(Banners(), 2);
}

TEST_F(BannerTest, TheWaitsStandStillWithTheGameStopped) {
  status->SetMode(ReachabilityMode::Offline);
  BannerController* b = Add<BannerController>();
  engine->time().SetTimeScale(0);
  Run(60);
  EXPECT_EQ(Banners(), 0);
  status->SetMode(ReachabilityMode::Online);
  Script(AdFormat::Banner, {AdLoadOutcome::Error});
  engine->time().SetTimeScale(1);
  Run(5);  // the next test of the start-up wait requests; the load fails
  EXPECT_EQ(Banners(), 1);
  engine->time().SetTimeScale(0);
  Run(60);
  EXPECT_EQ(Banners(), 1);  // the retry waits game time
  engine->time().SetTimeScale(1);
  Run(2);
  EXPECT_EQ(Banners(), 2);
  EXPECT_TRUE(b->isLoaded());
}

TEST_F(BannerTest, DestroyingTheControllerTakesTheBannerAway) {
  BannerController* b = Add<BannerController>();
  Frames(1, kDt);
  b->Show();
  ASSERT_EQ(Visible(), 1);
  engine->DestroyImmediate(&b->object());
  EXPECT_TRUE(screen().banners().empty());
}

TEST_F(BannerTest, WithoutANetworkNoBannerIsMade) {
  MakeEngine();
  BannerController* b = engine->CreateObject("Ads").AddComponent<BannerController>();
  Frames(1, kDt);
  EXPECT_FALSE(b->bannerView);
  EXPECT_TRUE(log->Contains("[BannerController] No ad network"));
}

}  // namespace
