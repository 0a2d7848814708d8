#pragma once
// The stand-in advertising network: a small ad network of our own with the parts the game's ad
// controllers rely on. Initialisation with a completion, a request configuration with test devices,
// the pause-on-background switch (kept, no effect here), banner views, and interstitial and rewarded
// advertisements loaded by ad unit identifier. Its behaviour (fill, load latency, failures, show
// failures, hangs) comes from a settings record (engine/ads/ad_settings.h) so that every path can
// be scripted; so do the ad unit identifiers and the test-device identifier.
//
// Delivery: every callback and event is queued and handed out by this module's Update on the frame
// loop (after routines, before the after-frame hooks), never inside the call that caused it. A
// result is due when its latency (real seconds) has passed; callbacks queued while the pump runs
// wait for the next frame. Results for a destroyed advertisement or view are dropped.
//
// Once warmed up (the first load of each format, the first show) the network allocates nothing: a
// load, a show and their events queue plain data, and the advertisements and banner views that
// their owners let go are kept and made again (engine/ads/ad_recycler.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/ad_banner.h"
#include "engine/ads/ad_full_screen.h"
#include "engine/ads/ad_presenter.h"
#include "engine/ads/ad_recycler.h"
#include "engine/ads/ad_settings.h"
#include "engine/core/engine.h"
#include "engine/math/random.h"

namespace eng {

class AdNetwork final : public EngineModule {
 public:
  static constexpr const char* kSettingsPath = "settings/ads.json";

  // `settings` are sanitised (engine/ads/ad_settings.h); the presenter starts headless.
  explicit AdNetwork(Engine& engine, AdNetworkSettings settings = {});
  ~AdNetwork() override;
  // The network with the settings record at kSettingsPath. A missing or bad record is logged,
  // naming the file, and the defaults are used.
  static std::unique_ptr<AdNetwork> FromAssets(Engine& engine);
  // The current engine's network, or null.
  static AdNetwork* Find();

  const AdNetworkSettings& settings() const { return settings_; }
  // Replaces the behaviour from now on; scripts start again from their first entry.
  void SetSettings(AdNetworkSettings settings);

  // ---- set-up ----
  // Starts initialisation (or joins it); `onComplete` runs once it is done, later, on the frame
  // loop; after it is done a further call completes at the next pump. May be called any number of
  // times; loads work before it completes.
  void Initialize(std::function<void()> onComplete);
  bool initialized() const { return initialized_; }
  int initializeCalls() const { return initializeCalls_; }
  void SetRequestConfig(AdRequestConfig config) { requestConfig_ = std::move(config); }
  const AdRequestConfig& requestConfig() const { return requestConfig_; }
  // Whether the app should pause while a full-screen advertisement covers it. Kept; the game's
  // loop does not pause here.
  void SetPauseAppOnBackground(bool pause) { pauseOnBackground_ = pause; }
  bool pauseAppOnBackground() const { return pauseOnBackground_; }

  // ---- formats ----
  std::shared_ptr<AdBanner> CreateBanner(std::string_view unitId, AdSize size, BannerEdge edge);
  // The completion gets an advertisement and no error, or an error, or (scripted "Empty") neither;
  // a scripted "Lost" load never completes.
  using InterstitialDone = std::function<void(std::shared_ptr<AdInterstitial>, const AdError*)>;
  using RewardedDone = std::function<void(std::shared_ptr<AdRewarded>, const AdError*)>;
  void LoadInterstitial(std::string_view unitId, const AdRequest& request, InterstitialDone done);
  void LoadRewarded(std::string_view unitId, const AdRequest& request, RewardedDone done);
  // Loads asked for so far, per format (banner loads included).
  int loadsRequested(AdFormat format) const { return loadsRequested_[Index(format)]; }

  // ---- presentation ----
  // Null restores the headless presenter. What is on screen moves to the new presenter.
  void SetPresenter(std::unique_ptr<AdPresenter> presenter);
  AdPresenter& presenter() { return *presenter_; }
  // The headless presenter when it is the one in use, else null.
  HeadlessAdPresenter* headlessPresenter();
  bool fullScreenUp() const { return showingId_ != 0; }

  // ---- pump ----
  void Update() override;
  size_t queuedCount() const { return queue_.size(); }

 private:
  friend class AdBanner;
  friend class AdFullScreen;
  friend class AdPresenter;

  // What the pump hands out, kept as plain data so that queuing allocates nothing.
  enum class Delivery { Call, FullScreenLoaded, BannerLoaded, FailedToShow, Closed, RewardEarned };
  enum class ErrorText {
    None,
    InvalidUnit,
    Offline,
    NoFill,
    AlreadyShown,
    AnotherShowing,
    Expired,
    FailedToShow
  };
  struct Queued {
    double due = 0;
    Delivery kind = Delivery::Call;
    bool delivered = false;
    AdFormat format = AdFormat::Banner;
    AdLoadOutcome outcome = AdLoadOutcome::Fill;
    ErrorText error = ErrorText::None;
    uint64_t serial = 0;                   // BannerLoaded: the view's load it answers
    std::function<void()> call;            // Call
    std::shared_ptr<AdFullScreen> filled;  // FullScreenLoaded with a fill: the advertisement to hand out
    InterstitialDone interstitialDone;     // FullScreenLoaded
    RewardedDone rewardedDone;
    std::weak_ptr<AdFullScreen> ad;  // FailedToShow, Closed, RewardEarned
    std::weak_ptr<AdBanner> banner;  // BannerLoaded
  };
  static int Index(AdFormat f) { return static_cast<int>(f); }
  Queued& Enqueue(double delaySeconds, Delivery kind);
  void Enqueue(double delaySeconds, std::function<void()> call);
  void Deliver(Queued& q);
  // The error of a delivery, in a buffer reused from one to the next.
  const AdError& ErrorOf(const Queued& q);
  // The result of the next load of a format: script, then fill; an error while offline.
  AdLoadOutcome NextLoadOutcome(AdFormat format, std::string_view unitId, ErrorText& error);
  AdShowOutcome NextShowOutcome(AdFormat format);
  Queued* LoadFullScreen(AdFormat format, std::string_view unitId);
  // A kept advertisement of its type made again for `unitId`, or a new one.
  template <class Ad>
  std::shared_ptr<Ad> MakeFullScreen(ads_detail::Recycler<Ad>& made, std::string_view unitId);

  // Called by the advertisements.
  void BannerLoad(AdBanner& banner);
  void BannerChanged(const AdBanner& banner);
  void BannerGone(uint64_t id);
  void FullScreenShow(AdFullScreen& ad);
  void FullScreenGone(AdFullScreen& ad);
  // Called by the presenter.
  void ViewerClosed(uint64_t id);
  void ViewerEarnedReward(uint64_t id);

  Engine& engine_;
  std::shared_ptr<AdNetwork*> self_;  // advertisements hold it weakly: they outlive us safely
  AdNetworkSettings settings_;
  std::unique_ptr<AdPresenter> presenter_;
  std::vector<Queued> queue_;
  AdError error_;
  std::shared_ptr<ads_detail::Recycler<AdInterstitial>> interstitials_;
  std::shared_ptr<ads_detail::Recycler<AdRewarded>> rewardeds_;
  std::shared_ptr<ads_detail::Recycler<AdBanner>> bannerViews_;
  std::vector<BannerSlot> banners_;  // what the presenter has been told, to hand over on a change
  FullScreenAdView currentView_;
  Random random_;
  std::vector<std::function<void()>> initWaiters_;
  AdRequestConfig requestConfig_;
  uint64_t nextId_ = 1;
  int loadsRequested_[3] = {0, 0, 0};
  size_t loadScriptPos_[3] = {0, 0, 0};
  size_t showScriptPos_[3] = {0, 0, 0};
  int initializeCalls_ = 0;
  bool initialized_ = false;
  bool initializing_ = false;
  bool pauseOnBackground_ = false;
  bool pumping_ = false;
  uint64_t showingId_ = 0;
  std::weak_ptr<AdFullScreen> showing_;
};

}  // namespace eng
