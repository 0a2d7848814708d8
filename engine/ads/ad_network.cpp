#include "engine/ads/ad_network.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/reachability.h"

namespace eng {

namespace {
constexpr uint64_t kFillSeed = 0xAD5EEDull;  // the network's own sequence: fills never disturb gameplay
}

AdNetwork::AdNetwork(Engine& engine, AdNetworkSettings settings)
    : engine_(engine),
      self_(std::make_shared<AdNetwork*>(this)),
      settings_(std::move(settings)),
      presenter_(std::make_unique<HeadlessAdPresenter>()),
      random_(kFillSeed) {
  settings_.Sanitize(settings_.assetPath().empty() ? std::string("ad network settings")
                                                   : settings_.assetPath());
  presenter_->network_ = this;
}

AdNetwork::~AdNetwork() {
  self_.reset();  // advertisements still held elsewhere now find no network
  if (showingId_) presenter_->CloseFullScreen(showingId_);
}

std::unique_ptr<AdNetwork> AdNetwork::FromAssets(Engine& engine) {
  AdNetworkSettings settings;
  AssetDB& db = engine.assets();
  if (!db.Exists(kSettingsPath)) {
    Log::Error(std::string(kSettingsPath) + ": missing; the ad network uses its defaults");
  } else if (auto loaded = db.Load<AdNetworkSettings>(kSettingsPath)) {
    settings = *loaded;
  } else {
    Log::Error(std::string(kSettingsPath) + ": cannot be used; the ad network uses its defaults");
  }
  return std::make_unique<AdNetwork>(engine, std::move(settings));
}

AdNetwork* AdNetwork::Find() {
  Engine* engine = Engine::TryGet();
  return engine ? engine->GetModule<AdNetwork>() : nullptr;
}

void AdNetwork::SetSettings(AdNetworkSettings settings) {
  settings_ = std::move(settings);
  settings_.Sanitize(settings_.assetPath().empty() ? std::string("ad network settings")
                                                   : settings_.assetPath());
  for (int i = 0; i < 3; ++i) loadScriptPos_[i] = showScriptPos_[i] = 0;
}

// ---------------------------------------------------------------- set-up

void AdNetwork::Initialize(std::function<void()> onComplete) {
  ++initializeCalls_;
  if (initialized_) {
    if (onComplete) Enqueue(0, std::move(onComplete));
    return;
  }
  if (onComplete) initWaiters_.push_back(std::move(onComplete));
  if (initializing_) return;
  initializing_ = true;
  Enqueue(settings_.initSeconds, [this] {
    initialized_ = true;
    initializing_ = false;
    auto waiters = std::move(initWaiters_);
    initWaiters_.clear();
    for (auto& w : waiters) w();
  });
}

// ---------------------------------------------------------------- loads

AdLoadOutcome AdNetwork::NextLoadOutcome(AdFormat format, const std::string& unitId, AdError& error) {
  const int i = Index(format);
  ++loadsRequested_[i];
  const AdFormatBehaviour& b = settings_.Behaviour(format);
  if (unitId.empty()) {
    error.message = "Invalid ad unit id";
    return AdLoadOutcome::Error;
  }
  if (InternetReachability() == NetworkReachability::NotReachable) {
    error.message = "Network error: the internet is not reachable";
    return AdLoadOutcome::Error;
  }
  AdLoadOutcome outcome;
  if (loadScriptPos_[i] < b.loadScript.size())
    outcome = b.loadScript[loadScriptPos_[i]++];
  else
    outcome =
        b.fill >= 1 || (b.fill > 0 && random_.Value() < b.fill) ? AdLoadOutcome::Fill : AdLoadOutcome::Error;
  if (outcome == AdLoadOutcome::Error) error.message = b.errorMessage;
  return outcome;
}

AdShowOutcome AdNetwork::NextShowOutcome(AdFormat format) {
  const int i = Index(format);
  const AdFormatBehaviour& b = settings_.Behaviour(format);
  if (showScriptPos_[i] < b.showScript.size()) return b.showScript[showScriptPos_[i]++];
  return b.show;
}

template <class Ad, class Done>
void AdNetwork::LoadFullScreen(AdFormat format, const std::string& unitId, Done done) {
  AdError error;
  const AdLoadOutcome outcome = NextLoadOutcome(format, unitId, error);
  if (outcome == AdLoadOutcome::Lost) return;  // the completion never comes
  Enqueue(settings_.Behaviour(format).loadSeconds,
          [this, format, unitId, outcome, error = std::move(error), done = std::move(done)] {
            if (!done) return;
            if (outcome == AdLoadOutcome::Error) return done(nullptr, &error);
            if (outcome == AdLoadOutcome::Empty) return done(nullptr, nullptr);
            const AdShowOutcome show = NextShowOutcome(format);
            std::shared_ptr<Ad> ad;
            if constexpr (std::is_same_v<Ad, AdRewarded>) {
              const AdFormatBehaviour& b = settings_.Behaviour(format);
              ad = std::make_shared<Ad>(AdFullScreen::Key{}, self_, nextId_++, unitId, show,
                                        AdReward{b.rewardType, b.rewardAmount});
            } else {
              ad = std::make_shared<Ad>(AdFullScreen::Key{}, self_, nextId_++, unitId, show);
            }
            done(std::move(ad), nullptr);
          });
}

void AdNetwork::LoadInterstitial(const std::string& unitId, const AdRequest&, InterstitialDone done) {
  LoadFullScreen<AdInterstitial>(AdFormat::Interstitial, unitId, std::move(done));
}

void AdNetwork::LoadRewarded(const std::string& unitId, const AdRequest&, RewardedDone done) {
  LoadFullScreen<AdRewarded>(AdFormat::Rewarded, unitId, std::move(done));
}

// ---------------------------------------------------------------- banners

std::shared_ptr<AdBanner> AdNetwork::CreateBanner(const std::string& unitId, AdSize size, BannerEdge edge) {
  auto banner = std::make_shared<AdBanner>(AdBanner::Key{}, self_, nextId_++, unitId, size, edge);
  BannerChanged(*banner);
  return banner;
}

void AdNetwork::BannerLoad(AdBanner& banner) {
  AdError error;
  const AdLoadOutcome outcome = NextLoadOutcome(AdFormat::Banner, banner.unitId(), error);
  if (outcome == AdLoadOutcome::Lost) return;  // the banner stays loading
  Enqueue(settings_.banner.loadSeconds, [this, weak = banner.weak_from_this(), serial = banner.loadSerial_,
                                         outcome, error = std::move(error)] {
    std::shared_ptr<AdBanner> b = weak.lock();
    if (!b || b->destroyed_ || b->loadSerial_ != serial) return;
    b->loading_ = false;
    if (outcome == AdLoadOutcome::Fill) {
      b->loaded_ = true;
      BannerChanged(*b);
      b->onLoaded();
    } else {
      b->onLoadFailed(error);  // "Empty" carries an empty message
    }
  });
}

void AdNetwork::BannerChanged(const AdBanner& banner) {
  BannerSlot* slot = nullptr;
  for (BannerSlot& s : banners_)
    if (s.id == banner.id()) slot = &s;
  if (!slot) {
    banners_.push_back({banner.id(), banner.unitId(), banner.size(), banner.edge(), false});
    slot = &banners_.back();
  }
  slot->visible = banner.visible();
  presenter_->UpdateBanner(*slot);
}

void AdNetwork::BannerGone(uint64_t id) {
  std::erase_if(banners_, [id](const BannerSlot& s) { return s.id == id; });
  presenter_->RemoveBanner(id);
}

// ---------------------------------------------------------------- full-screen shows

void AdNetwork::FullScreenShow(AdFullScreen& ad) {
  auto fail = [this, &ad](const char* message) {
    Enqueue(0, [weak = ad.weak_from_this(), error = AdError{message}] {
      std::shared_ptr<AdFullScreen> a = weak.lock();
      if (a && !a->destroyed_) a->onFailedToShow(error);
    });
  };
  if (ad.shown_) return fail("The ad has already been shown");
  if (showingId_ != 0) return fail("Another full-screen ad is showing");
  ad.shown_ = true;
  if (ad.outcome_ == AdShowOutcome::Expired) return fail("The ad has expired");
  if (ad.outcome_ == AdShowOutcome::FailToShow) return fail("The ad failed to show");

  const AdFormatBehaviour& b = settings_.Behaviour(ad.format_);
  const bool rewarded = ad.format_ == AdFormat::Rewarded;
  FullScreenAdView view;
  view.id = ad.id_;
  view.format = ad.format_;
  view.unitId = ad.unitId_;
  view.countdownSeconds = rewarded ? b.rewardSeconds : 0;
  view.autoWatch = ad.outcome_ == AdShowOutcome::Watch;
  if (ad.outcome_ == AdShowOutcome::Hang) {
    view.closeLockSeconds = b.hangSeconds;
    view.autoCloseSeconds = b.hangSeconds;
  } else if (rewarded) {
    view.autoCloseSeconds = view.autoWatch ? b.rewardSeconds : b.rewardSeconds * 0.5f;
  } else {
    view.autoCloseSeconds = b.showSeconds;
  }
  ad.showing_ = true;
  showingId_ = ad.id_;
  showing_ = ad.weak_from_this();
  currentView_ = view;
  presenter_->OpenFullScreen(view);
}

void AdNetwork::FullScreenGone(AdFullScreen& ad) {
  if (showingId_ != ad.id_) return;
  presenter_->CloseFullScreen(showingId_);
  showingId_ = 0;
  showing_.reset();
}

void AdNetwork::ViewerClosed(uint64_t id) {
  if (id == 0 || id != showingId_) return;
  std::shared_ptr<AdFullScreen> ad = showing_.lock();
  showingId_ = 0;
  showing_.reset();
  if (!ad) return;
  ad->showing_ = false;
  Enqueue(0, [weak = std::weak_ptr<AdFullScreen>(ad)] {
    std::shared_ptr<AdFullScreen> a = weak.lock();
    if (a && !a->destroyed_) a->onClosed();
  });
}

void AdNetwork::ViewerEarnedReward(uint64_t id) {
  if (id == 0 || id != showingId_) return;
  std::shared_ptr<AdFullScreen> ad = showing_.lock();
  if (!ad || ad->format_ != AdFormat::Rewarded || ad->rewardEarned_) return;
  ad->rewardEarned_ = true;
  Enqueue(0, [weak = std::weak_ptr<AdFullScreen>(ad)] {
    std::shared_ptr<AdFullScreen> a = weak.lock();
    if (!a || a->destroyed_) return;
    auto onReward = std::move(a->onReward_);
    a->onReward_ = nullptr;
    if (onReward) onReward(a->reward_);
  });
}

// ---------------------------------------------------------------- presentation

void AdNetwork::SetPresenter(std::unique_ptr<AdPresenter> presenter) {
  if (showingId_) presenter_->CloseFullScreen(showingId_);
  for (const BannerSlot& s : banners_) presenter_->RemoveBanner(s.id);
  presenter_->network_ = nullptr;
  presenter_ = presenter ? std::move(presenter) : std::make_unique<HeadlessAdPresenter>();
  presenter_->network_ = this;
  for (const BannerSlot& s : banners_) presenter_->UpdateBanner(s);
  if (showingId_) presenter_->OpenFullScreen(currentView_);
}

HeadlessAdPresenter* AdNetwork::headlessPresenter() {
  return dynamic_cast<HeadlessAdPresenter*>(presenter_.get());
}

// ---------------------------------------------------------------- pump

void AdNetwork::Enqueue(double delaySeconds, std::function<void()> fire) {
  queue_.push_back({engine_.time().unscaledTime + delaySeconds, std::move(fire)});
}

void AdNetwork::Update() {
  presenter_->Advance(engine_.time().unscaledDeltaTime);
  if (queue_.empty()) return;
  const double now = engine_.time().unscaledTime;
  const size_t n = queue_.size();  // what a callback queues waits for the next frame
  bool delivered = false;
  for (size_t i = 0; i < n; ++i) {
    if (!queue_[i].fire || queue_[i].due > now + 1e-9) continue;
    std::function<void()> fire = std::move(queue_[i].fire);
    queue_[i].fire = nullptr;
    delivered = true;
    fire();  // may queue more (and move queue_)
  }
  if (delivered) std::erase_if(queue_, [](const Queued& q) { return !q.fire; });
}

}  // namespace eng
