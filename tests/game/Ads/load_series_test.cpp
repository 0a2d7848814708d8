// The load series the three advertisement controllers share, where a load's result never comes or
// comes too late: the load counts as failed after 30 s of game time and follows the retry rule, so
// a lost completion never stops later loads.
#include <functional>

#include "Ads/BannerController.h"
#include "Ads/InterstitalController.h"
#include "Ads/RewardedController.h"
#include "ads_fixture.h"

using namespace eng;
using ads_test::kDt;

namespace {

struct SeriesCase {
  const char* name;
  AdFormat format;
  const char* failed;  // the controller's failure warning, before the message
  std::function<Component*(Engine&)> add;
  std::function<void(Component*)> ask;  // a request from the game: show it
  std::function<bool(Component*)> ready;
};

void PrintTo(const SeriesCase& c, std::ostream* os) {
  *os << c.name;
}

template <class C>
Component* AddTo(Engine& e) {
  return e.CreateObject("Ads").AddComponent<C>();
}

class LoadSeriesTest : public ads_test::AdsTest, public testing::WithParamInterface<SeriesCase> {
 protected:
  Component* Start() {
    Component* c = GetParam().add(*engine);
    Frames(1, kDt);  // online: the first load is asked for now
    EXPECT_EQ(Loads(GetParam().format), 1);
    return c;
  }
  size_t TimedOut() { return Lines(std::string(GetParam().failed) + "Load timed out").size(); }
};

TEST_P(LoadSeriesTest, ALostLoadCountsAsFailedAfterThirtySeconds) {
  const SeriesCase& p = GetParam();
  Script(p.format, {AdLoadOutcome::Lost, AdLoadOutcome::Lost, AdLoadOutcome::Lost});
  Component* c = Start();
  Run(29.5f);
  EXPECT_EQ(TimedOut(), 0u);
  Run(0.5f);
  EXPECT_EQ(TimedOut(), 1u);
  EXPECT_EQ(Lines("Attempt 2/3").size(), 1u);
  Run(2);
  EXPECT_EQ(Loads(p.format), 2);
  // The rest of the series is lost too: three loads, then the series gives up.
  Run(64);
  EXPECT_EQ(Loads(p.format), 3);
  EXPECT_EQ(TimedOut(), 3u);
  EXPECT_EQ(Lines("Max load attempts reached").size(), 1u);
  Run(40);
  EXPECT_EQ(Loads(p.format), 3);
  EXPECT_FALSE(p.ready(c));
  // The next request loads again, and the network now fills.
  p.ask(c);
  EXPECT_EQ(Loads(p.format), 4);
  Frames(1, kDt);
  EXPECT_TRUE(p.ready(c));
}

TEST_P(LoadSeriesTest, AResultAfterTheTimeOutIsDropped) {
  const SeriesCase& p = GetParam();
  AdNetworkSettings s = network->settings();
  s.Behaviour(p.format).loadSeconds = 31;
  network->SetSettings(s);
  Component* c = Start();
  s.Behaviour(p.format).loadSeconds = 0;  // later loads answer at once
  network->SetSettings(s);
  Run(31.5f);  // the first load's result came a second after its time was up
  EXPECT_EQ(TimedOut(), 1u);
  EXPECT_FALSE(p.ready(c));
  Run(1);  // the retry, 2 s after the time-out
  EXPECT_EQ(Loads(p.format), 2);
  EXPECT_TRUE(p.ready(c));
  EXPECT_EQ(TimedOut(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, LoadSeriesTest,
    testing::Values(
        SeriesCase{"Banner", AdFormat::Banner, "[BannerController] Banner load failed: ",
                   AddTo<BannerController>, [](Component* c) { static_cast<BannerController*>(c)->Show(); },
                   [](Component* c) { return static_cast<BannerController*>(c)->isLoaded(); }},
        SeriesCase{"Interstitial", AdFormat::Interstitial,
                   "[InterstitalController] Failed to load interstitial ad: ", AddTo<InterstitalController>,
                   [](Component* c) { static_cast<InterstitalController*>(c)->Show(); },
                   [](Component* c) { return static_cast<InterstitalController*>(c)->isAdReady(); }},
        SeriesCase{
            "Rewarded", AdFormat::Rewarded,
            "[RewardedController] Failed to load rewarded ad: ", AddTo<RewardedController>,
            [](Component* c) { static_cast<RewardedController*>(c)->ShowRewardedInterstitialAd("", 1); },
            [](Component* c) { return static_cast<RewardedController*>(c)->canShowAds(); }}),
    [](const testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

}  // namespace
