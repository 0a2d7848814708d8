// The widget presenter: the banner strip at its edge, the full-screen test advertisement over the
// game with its close button, the rewarded countdown, and the close held back while an ad hangs.
#include <gtest/gtest.h>

#include "engine/ads/ad_network.h"
#include "engine/ads/ad_widget_presenter.h"
#include "engine/net/reachability.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Runs the ad network with the widget presenter in place of the headless one and inspects the UI
// objects it builds under AdOverlay. Tests load and show ads through the network, then look
// objects up by path to read their labels and active state. Closing goes the other way: a press
// reaches the presenter, which hides the layer, and the network raises the close event on the next
// frame. The quarter-second step is exact in binary, so frame counts land exactly on the 2 s
// reward and 3 s hang.
constexpr float kDt = 0.25f;

class WidgetPresenterTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->AddModule(std::make_unique<NetworkStatus>(ReachabilityMode::Online));
    AdNetworkSettings s;
    s.initSeconds = 0;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      // No showSeconds is set: with this presenter an ad stays up until its close is pressed, not
      // until a time runs out.
      s.Behaviour(f).loadSeconds = 0;
      s.Behaviour(f).rewardSeconds = 2;
      s.Behaviour(f).hangSeconds = 3;
    }
    net = &engine->AddModule(std::make_unique<AdNetwork>(*engine, s));
    auto p = std::make_unique<WidgetAdPresenter>(*engine);
    // Taken before the move, because the network owns the presenter from SetPresenter on.
    presenter = p.get();
    net->SetPresenter(std::move(p));
  }
  Object* Find(const char* path) { return engine->FindObjectByPath(path); }
  // Gives "(none)" both for a missing object and for one without a UiText, so a wrong path fails a
  // comparison instead of crashing.
  std::string Label(const char* path) {
    Object* o = Find(path);
    UiText* t = o ? o->GetComponent<UiText>() : nullptr;
    return t ? t->text : "(none)";
  }
  bool Up(const char* path) {
    Object* o = Find(path);
    // Tests the whole chain of parents: a close button that is itself active still counts as down
    // while its full-screen layer is hidden.
    return o && o->activeInHierarchy();
  }
  // What a pointer at the middle of the screen would press first.
  Object* TopAtCentre() {
    UiSystem& ui = UiSystem::Of(*engine);
    return ui.HitTest(ui.screenSize() * 0.5f);
  }
  template <class Ad, class Load>
  std::shared_ptr<Ad> Loaded(Load load) {
    // `load` is a pointer to one of the network's load methods, which lets one helper serve both
    // ad types. The load time of 0 guarantees the callback runs in the single frame below, while
    // this local still exists.
    std::shared_ptr<Ad> got;
    (net->*load)("unit", {}, [&](std::shared_ptr<Ad> ad, const AdError*) { got = ad; });
    Frames(1, kDt);
    return got;
  }
  AdNetwork* net = nullptr;
  WidgetAdPresenter* presenter = nullptr;
};

TEST_F(WidgetPresenterTest, TheBannerIsAStripAtTheBottomWhileVisible) {
  auto banner = net->CreateBanner("unit", AdSize::Standard(), BannerEdge::Bottom);
  banner->Load({});
  banner->Show();
  Frames(1, kDt);
  Transform* stripT = presenter->overlay()->transform().Find("Banner_" + std::to_string(banner->id()));
  ASSERT_TRUE(stripT);
  Object* strip = &stripT->object();
  EXPECT_EQ(Label(("AdOverlay/" + strip->name() + "/Label").c_str()), "Test Ad");
  EXPECT_TRUE(strip->activeInHierarchy());
  UiSystem& ui = UiSystem::Of(*engine);
  // Boxes are computed by layout, so it has to run before screenBox() is read. The strip's lower
  // edge must then sit at y 0, centred across the screen.
  ui.Layout();
  const UiBox& box = strip->GetComponent<UiRect>()->screenBox();
  EXPECT_FLOAT_EQ(box.min.y, 0);
  EXPECT_NEAR(box.center().x, ui.screenSize().x / 2, 0.5f);
  EXPECT_GT(box.size().y, 0);
  banner->Hide();
  EXPECT_FALSE(strip->activeInHierarchy());
  banner->Destroy();
  Frames(1, kDt);
  EXPECT_EQ(presenter->overlay()->transform().childCount(), 1);  // the full-screen layer only
}

TEST_F(WidgetPresenterTest, AnInterstitialCoversTheGameUntilItsCloseIsPressed) {
  auto ad = Loaded<AdInterstitial>(&AdNetwork::LoadInterstitial);
  int closed = 0;
  ad->onClosed.Subscribe([&] { ++closed; });
  EXPECT_FALSE(Up("AdOverlay/FullScreen"));
  ad->Show();
  EXPECT_TRUE(Up("AdOverlay/FullScreen"));
  EXPECT_TRUE(Up("AdOverlay/FullScreen/Close"));
  EXPECT_FALSE(Up("AdOverlay/FullScreen/Card/Countdown"));
  EXPECT_EQ(Label("AdOverlay/FullScreen/Card/Header/Label"), "Test Ad");
  EXPECT_EQ(Label("AdOverlay/FullScreen/Card/Body"), "Interstitial test advertisement");
  EXPECT_EQ(Label("AdOverlay/FullScreen/Card/Unit"), "unit");
  // The backdrop takes presses meant for the game below.
  EXPECT_TRUE(TopAtCentre() && TopAtCentre()->path().rfind("AdOverlay/FullScreen", 0) == 0);
  // 25 s of frames, far beyond the reward and hang times, so neither of those can be what closes
  // an interstitial.
  Frames(100, kDt);  // no user: it stays
  EXPECT_EQ(closed, 0);
  ASSERT_TRUE(Find("AdOverlay/FullScreen/Close")->GetComponent<UiButton>()->Click());
  EXPECT_FALSE(Up("AdOverlay/FullScreen"));
  EXPECT_EQ(closed, 0);  // raised by the pump, not inside the press
  Frames(1, kDt);
  EXPECT_EQ(closed, 1);
}

TEST_F(WidgetPresenterTest, TheRewardedCountdownEarnsTheRewardAndAnEarlyCloseDoesNot) {
  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "closed early" : "watched");
    auto ad = Loaded<AdRewarded>(&AdNetwork::LoadRewarded);
    std::vector<std::string> trace;
    ad->onClosed.Subscribe([&] { trace.push_back("closed"); });
    ad->Show([&](const AdReward&) { trace.push_back("reward"); });
    EXPECT_TRUE(Up("AdOverlay/FullScreen/Card/Countdown"));
    EXPECT_EQ(Label("AdOverlay/FullScreen/Card/Countdown/Label"), "Reward in 2 s");
    Frames(4, kDt);  // 1 s of the 2 s countdown
    // Four frames of 0.25 s are 1 s of the 2 s countdown, giving a progress of 0.5 and one second
    // left on the label.
    EXPECT_FLOAT_EQ(presenter->countdownProgress(), 0.5f);
    EXPECT_EQ(Label("AdOverlay/FullScreen/Card/Countdown/Label"), "Reward in 1 s");
    if (!early) {
      Frames(4, kDt);
      EXPECT_EQ(Label("AdOverlay/FullScreen/Card/Countdown/Label"), "Reward earned");
    }
    presenter->PressClose();
    Frames(1, kDt);
    // Both passes close through the same press. What differs is whether the countdown had
    // finished, and an earned reward comes ahead of the close.
    const std::vector<std::string> want =
        early ? std::vector<std::string>{"closed"} : std::vector<std::string>{"reward", "closed"};
    EXPECT_EQ(trace, want);
  }
}

TEST_F(WidgetPresenterTest, AHangingAdHoldsItsCloseBack) {
  // Edits a copy of the current settings, which keeps the zero load time and the 3 s hang, and
  // installs it before the ad is loaded.
  AdNetworkSettings s = net->settings();
  s.interstitial.show = AdShowOutcome::Hang;
  net->SetSettings(s);
  auto ad = Loaded<AdInterstitial>(&AdNetwork::LoadInterstitial);
  ad->Show();
  EXPECT_FALSE(Up("AdOverlay/FullScreen/Close"));
  // Eleven frames make 2.75 s, the last step before the hang ends and the close button appears.
  Frames(11, kDt);
  EXPECT_FALSE(Up("AdOverlay/FullScreen/Close"));
  Frames(1, kDt);  // 3 s
  EXPECT_TRUE(Up("AdOverlay/FullScreen/Close"));
}

TEST_F(WidgetPresenterTest, ADestroyedAdLeavesTheScreenAndTheOverlaySurvivesSceneLoads) {
  auto ad = Loaded<AdInterstitial>(&AdNetwork::LoadInterstitial);
  ad->Show();
  ad->Destroy();
  EXPECT_FALSE(Up("AdOverlay/FullScreen"));
  WriteAsset("s.json", R"({"objects": [{"name": "Thing"}]})");
  // Replaces the scene at once; the overlay has to outlive it, since the presenter goes on using
  // the same objects.
  engine->LoadSceneFileNow("s.json");
  EXPECT_TRUE(presenter->overlay());
}

}  // namespace
