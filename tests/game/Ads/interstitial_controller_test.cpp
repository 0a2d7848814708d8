// The interstitial controller over the stand-in network: the callback runs exactly once on every
// path, the closed path one frame after the close; loads, retries and the start-up set-up.
#include "Ads/InterstitalController.h"
#include "ads_fixture.h"

using namespace eng;
using ads_test::kDt;

namespace {

// Drives the interstitial controller frame by frame over a scripted network and counts callback
// runs, load requests and log lines. A test first scripts how loads or shows end, then adds the
// controller, whose first load goes out in its first frame when online, so a script meant for that
// load must be in place before the frame runs. Show then either runs the callback at once or keeps
// it until a close, a failure, the time-out or the controller's removal. The load count tells a
// reload from a retry that never happened.
class InterstitialTest : public ads_test::AdsTest {
 protected:
  // A controller whose first advertisement has loaded.
  InterstitalController* Ready() {
    InterstitalController* c = Add<InterstitalController>();
    // One frame is enough for the first load to be both asked for and answered while the network
    // is online and loads without delay.
    Frames(1, kDt);
    EXPECT_TRUE(c->isAdReady());
    return c;
  }
  int Inters() { return Loads(AdFormat::Interstitial); }
};

enum class Path { Closed, FailedToShow, NotReady, TimeOut, Destroyed };

struct PathCase {
  const char* name;
  Path path;
};

TEST_F(InterstitialTest, EveryPathRunsTheCallbackExactlyOnce) {
  const PathCase cases[] = {{"shown and closed", Path::Closed},
                            {"failed to show", Path::FailedToShow},
                            {"not ready", Path::NotReady},
                            {"time-out", Path::TimeOut},
                            {"destroyed while showing", Path::Destroyed}};
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh engine, network and log for each path
    if (c.path == Path::FailedToShow) ScriptShows(AdFormat::Interstitial, {AdShowOutcome::FailToShow});
    if (c.path == Path::TimeOut) ScriptShows(AdFormat::Interstitial, {AdShowOutcome::Hang});
    // An empty script with a fill of 0 makes the loads fail with "No fill", so Show finds no
    // advertisement.
    if (c.path == Path::NotReady) Script(AdFormat::Interstitial, {}, 0);
    InterstitalController* ctl = Add<InterstitalController>();
    Frames(1, kDt);
    int calls = 0;
    ctl->Show([&] { ++calls; });
    switch (c.path) {
      case Path::NotReady:
        EXPECT_EQ(calls, 1);  // inside Show
        EXPECT_EQ(Lines("[InterstitalController] Ad not ready, invoking callback immediately").size(), 1u);
        break;
      case Path::FailedToShow:
        EXPECT_EQ(calls, 0);
        Frames(1, kDt);  // the failed-to-show event, and the callback inside it
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Inters(), 2);  // and a reload
        break;
      case Path::Closed:
        while (network->fullScreenUp()) {
          EXPECT_EQ(calls, 0);
          Frames(1, kDt);
        }
        // The close and the callback fall on different frames. The load count is still 1 here, so
        // the reload waits for the hand-over too and comes with the callback on the next frame.
        EXPECT_EQ(calls, 0);  // closed this frame: the callback is handed over to the next
        EXPECT_EQ(Inters(), 1);
        Frames(1, kDt);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Inters(), 2);
        break;
      case Path::TimeOut:
        // At 29.75 s the callback is still pending and one more frame brings it, which pins the
        // time-out to 30 s from both sides.
        Run(29.75f);
        EXPECT_EQ(calls, 0);
        Frames(1, kDt);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Lines("[InterstitalController] Ad timeout! Forcing callback.").size(), 1u);
        EXPECT_TRUE(network->fullScreenUp());  // the time-out leaves the advertisement alone
        Run(15);                               // it closes at 40 s: nothing more runs, and a load starts
        EXPECT_FALSE(network->fullScreenUp());
        EXPECT_EQ(Inters(), 2);
        break;
      case Path::Destroyed:
        Frames(2, kDt);
        EXPECT_EQ(calls, 0);
        // The pending callback runs inside DestroyImmediate, before it returns, and the
        // advertisement comes down with its controller. The controller pointer must not be used
        // after this line.
        engine->DestroyImmediate(&ctl->object());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(network->fullScreenUp());
        break;
    }
    // Another minute outlasts both the 30 s time-out and the 40 s that a hanging advertisement
    // stays up, so a timer or close left over from the path would show as a second call.
    Run(60);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(InterstitialTest, ShowWithoutACallbackShowsOrWarns) {
  InterstitalController* c = Ready();
  c->Show();
  EXPECT_TRUE(network->fullScreenUp());
  Run(5);
  EXPECT_FALSE(network->fullScreenUp());
  EXPECT_TRUE(c->isAdReady());  // reloaded after the close
  // Set after the second advertisement has loaded, so the next show still succeeds and the script
  // governs the load that follows it.
  Script(AdFormat::Interstitial, {}, 0);
  c->Show();
  Run(5);  // the reload after this show fails
  EXPECT_FALSE(c->isAdReady());
  c->Show();
  // Three shows and one warning: the first two found an advertisement loaded, and an absent
  // callback does not silence the third.
  EXPECT_EQ(Lines("[InterstitalController] Ad not ready, invoking callback immediately").size(), 1u);
}

TEST_F(InterstitialTest, ASecondShowWhileACallbackIsPendingKeepsBoth) {
  InterstitalController* c = Ready();
  std::vector<std::string> ran;
  c->Show([&] { ran.push_back("first"); });
  Frames(1, kDt);
  // The advertisement is still up, so this show joins it: the callback is queued behind the first
  // and nothing new is displayed.
  c->Show([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty());
  Run(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  // The first load and one reload after the close; the joined show cost no load of its own.
  EXPECT_EQ(Inters(), 2);
}

TEST_F(InterstitialTest, AShowJoiningAfterTheTimeOutGetsATimeOutOfItsOwn) {
  ScriptShows(AdFormat::Interstitial, {AdShowOutcome::Hang});
  InterstitalController* c = Ready();
  int first = 0, second = 0;
  c->Show([&] { ++first; });
  Run(30);
  ASSERT_EQ(first, 1);
  ASSERT_TRUE(network->fullScreenUp());
  c->Show([&] { ++second; });  // the hanging advertisement is still up
  EXPECT_EQ(second, 0);
  // The second callback can run at the close, 40 s after the first show, or at its own time-out 30
  // s after joining, which is 60 s. Running on to 70 s covers both, and together they must call it
  // once.
  Run(40);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(InterstitialTest, TheTimeOutStandsStillWithTheGameStopped) {
  ScriptShows(AdFormat::Interstitial, {AdShowOutcome::Hang});
  InterstitalController* c = Ready();
  int calls = 0;
  c->Show([&] { ++calls; });
  engine->time().SetTimeScale(0);
  // 39.5 s is well past the 30 s limit, yet nothing fires, because the time-out counts game time,
  // which does not advance at a scale of 0.
  Run(39.5f);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Lines("Ad timeout").empty());
  Run(1);  // the hanging advertisement closes at 40 s of real time
  // The close and the hand-over to the next frame still work at a time scale of 0, so a game
  // paused for the advertisement gets its callback.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Lines("Ad timeout").empty());
}

TEST_F(InterstitialTest, DeactivatingTheControllerRunsAPendingCallback) {
  InterstitalController* c = Ready();
  int calls = 0;
  c->Show([&] { ++calls; });
  // The callback runs inside SetActive, with no further frame needed. A caller waiting on it would
  // otherwise be stuck, since the advertisement's end is no longer handed over to it.
  c->object().SetActive(false);
  EXPECT_EQ(calls, 1);
  Run(60);
  EXPECT_EQ(calls, 1);
}

TEST_F(InterstitialTest, NoLoadStartsWhileAnotherIsInFlight) {
  // The delay has to be set before the controller is added, because its first load starts in the
  // next frame.
  AdNetworkSettings s = network->settings();
  s.interstitial.loadSeconds = 1;
  network->SetSettings(s);
  InterstitalController* c = Add<InterstitalController>();
  Frames(1, kDt);
  EXPECT_EQ(Inters(), 1);
  int calls = 0;
  c->Show([&] { ++calls; });
  c->Show([&] { ++calls; });
  // Neither show finds an advertisement, so both callbacks run at once, but the load already under
  // way is left to finish and the count stays at 1.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Inters(), 1);
  Run(1);
  EXPECT_TRUE(c->isAdReady());
  EXPECT_EQ(Inters(), 1);
}

TEST_F(InterstitialTest, AShowDuringARetryWaitLoadsAtOnceInTheSameSeries) {
  Script(AdFormat::Interstitial, {AdLoadOutcome::Error, AdLoadOutcome::Error, AdLoadOutcome::Error});
  InterstitalController* c = Add<InterstitalController>();
  Frames(1, kDt);  // first failure; a retry waits
  c->Show({});     // not ready: loads now instead of the waiting retry
  Frames(1, kDt);
  // The show's load takes the place of the waiting attempt 2 and fails as well. Attempt 3 follows
  // 2 s later and ends the series, so the total is 3; a show that began a new series, or left the
  // old retry waiting, would push it higher.
  EXPECT_EQ(Inters(), 2);
  Run(2);
  EXPECT_EQ(Inters(), 3);
  Run(10);
  EXPECT_EQ(Inters(), 3);
  const std::vector<std::string> want = {"[InterstitalController] Retrying load... Attempt 2/3",
                                         "[InterstitalController] Retrying load... Attempt 3/3"};
  EXPECT_EQ(Lines("Retrying load"), want);
  EXPECT_EQ(Lines("[InterstitalController] Max load attempts reached").size(), 1u);
}

TEST_F(InterstitialTest, AFailedSeriesLeavesNothingUntilTheNextShow) {
  Script(AdFormat::Interstitial, {}, 0);
  InterstitalController* c = Add<InterstitalController>();
  Frames(1, kDt);
  // Ten seconds cover the two waits of 2 s between the three attempts and leave time for a fourth
  // load to show up if the series did not stop.
  Run(10);
  EXPECT_EQ(Inters(), 3);
  EXPECT_EQ(Lines("[InterstitalController] Failed to load interstitial ad: No fill").size(), 3u);
  int calls = 0;
  c->Show([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  // The show that found nothing ready also starts a new load, which is the way out of a series
  // that has given up.
  EXPECT_EQ(Inters(), 4);
}

TEST_F(InterstitialTest, ALoadWithNeitherAdNorErrorIsAFailure) {
  Script(AdFormat::Interstitial, {AdLoadOutcome::Empty});
  InterstitalController* c = Add<InterstitalController>();
  Frames(1, kDt);
  EXPECT_FALSE(c->isAdReady());
  const std::vector<LogLine>& lines = log->lines();
  bool found = false;
  // The whole text is compared, since Lines also accepts a partial match: the message after the
  // colon is empty here, and a line ending in "No fill" must not count.
  for (const LogLine& l : lines)
    if (l.text == "[InterstitalController] Failed to load interstitial ad: ")
      found = l.level == LogLevel::Warning;
  EXPECT_TRUE(found);
  // The retry comes 2 s after the failure, and with the script used up the network fills again.
  Run(2);
  EXPECT_TRUE(c->isAdReady());
  EXPECT_EQ(Lines("[InterstitalController] Interstitial ad loaded successfully").size(), 1u);
}

TEST_F(InterstitialTest, OfflineThroughoutTheSetUpAndFirstLoadComeAfterThirtySeconds) {
  status->SetMode(ReachabilityMode::Offline);
  Add<InterstitalController>();
  Frames(1, kDt);
  // Being offline postpones the set-up without cancelling it. Nothing has been asked for just
  // short of 30 s; the next frame then initializes the network and sends the first load together,
  // although the mode is still offline.
  Run(29.75f);
  EXPECT_EQ(network->initializeCalls(), 0);
  EXPECT_EQ(Inters(), 0);
  Frames(1, kDt);
  EXPECT_EQ(network->initializeCalls(), 1);
  EXPECT_EQ(Inters(), 1);
  EXPECT_TRUE(network->pauseAppOnBackground());
  EXPECT_EQ(network->requestConfig().testDeviceIds, (std::vector<std::string>{"SIMULATOR", "TEST-DEVICE"}));
}

TEST_F(InterstitialTest, LoadsUseTheAndroidUnitFromTheSettings) {
  InterstitalController* c = Ready();
  c->Show();
  ASSERT_TRUE(screen().fullScreen());
  EXPECT_EQ(screen().fullScreen()->unitId, "inter-a");
}

}  // namespace
