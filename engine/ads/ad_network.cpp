/*
 * Simulates loading and showing advertisements by deciding outcomes from settings and reporting
 * them later through one queue. A load picks its outcome at once and queues an entry with a due
 * time; Update passes due entries to Deliver, which runs the handlers. At most one full-screen
 * view is open, tracked by showingId_ and showing_, and the presenter's reports about it are
 * queued too. Banners are mirrored in banners_, so that a new presenter can be given the current
 * state. Advertisements reach the network through weak links to self_, which the destructor drops
 * first.
 */
#include "engine/ads/ad_network.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/reachability.h"

namespace eng {

namespace {
// The seed is fixed, so the same sequence of random fills comes out on each run.
constexpr uint64_t kFillSeed = 0xAD5EEDull;  // the network's own sequence: fills never disturb gameplay

// Gives a new event list room for its owner's handler up front, so that subscribing to a freshly
// made advertisement when its load completes allocates nothing (recycled ones keep their room).
template <class... Args>
void MakeRoom(Event<Args...>& event) {
  event.Unsubscribe(event.Subscribe([](Args...) {}));
}
}  // namespace

// self_ owns a small cell holding this pointer, not the network itself. Advertisements keep weak
// pointers to the cell, so a failed lock() tells them that the network is gone.
AdNetwork::AdNetwork(Engine& engine, AdNetworkSettings settings)
    : engine_(engine),
      self_(std::make_shared<AdNetwork*>(this)),
      settings_(std::move(settings)),
      presenter_(std::make_unique<HeadlessAdPresenter>()),
      interstitials_(std::make_shared<ads_detail::Recycler<AdInterstitial>>()),
      rewardeds_(std::make_shared<ads_detail::Recycler<AdRewarded>>()),
      bannerViews_(std::make_shared<ads_detail::Recycler<AdBanner>>()),
      random_(kFillSeed) {
  queue_.reserve(16);
  banners_.reserve(4);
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
    // A copy, so that later changes to the network's settings do not reach the loaded asset.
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
  // Both scripts of the three formats start again from their first entry. Loads already queued
  // keep the outcome and due time they were given, but take their show outcome from the new
  // settings on delivery.
  for (int i = 0; i < 3; ++i) loadScriptPos_[i] = showScriptPos_[i] = 0;
}

// ---------------------------------------------------------------- set-up

void AdNetwork::Initialize(std::function<void()> onComplete) {
  ++initializeCalls_;
  if (initialized_) {
    // Goes through the queue even with no delay, so the callback never runs inside this call.
    if (onComplete) Enqueue(0, std::move(onComplete));
    return;
  }
  if (onComplete) initWaiters_.push_back(std::move(onComplete));
  // Callers that arrive during set-up share the timer already running.
  if (initializing_) return;
  initializing_ = true;
  Enqueue(settings_.initSeconds, [this] {
    initialized_ = true;
    initializing_ = false;
    // Moved out before the calls, because a waiter may call Initialize again. By then initialized_
    // is true, so that call is queued and leaves this list alone.
    auto waiters = std::move(initWaiters_);
    initWaiters_.clear();
    for (auto& w : waiters) w();
  });
}

// ---------------------------------------------------------------- loads

AdLoadOutcome AdNetwork::NextLoadOutcome(AdFormat format, std::string_view unitId, ErrorText& error) {
  const int i = Index(format);
  ++loadsRequested_[i];
  const AdFormatBehaviour& b = settings_.Behaviour(format);
  // An empty unit or a missing connection fails before the script is read, so neither uses up a
  // script entry.
  if (unitId.empty()) {
    error = ErrorText::InvalidUnit;
    return AdLoadOutcome::Error;
  }
  if (InternetReachability() == NetworkReachability::NotReachable) {
    error = ErrorText::Offline;
    return AdLoadOutcome::Error;
  }
  AdLoadOutcome outcome;
  // The script goes first, one entry per load: with Error, Fill and a fill of 1, the first load
  // fails, the second fills, and so do all after it. Past its end, a fill of 0.25 succeeds when
  // the draw is below 0.25; at 1 and above or 0 and below nothing is drawn.
  if (loadScriptPos_[i] < b.loadScript.size())
    outcome = b.loadScript[loadScriptPos_[i]++];
  else
    outcome =
        b.fill >= 1 || (b.fill > 0 && random_.Value() < b.fill) ? AdLoadOutcome::Fill : AdLoadOutcome::Error;
  if (outcome == AdLoadOutcome::Error) error = ErrorText::NoFill;
  return outcome;
}

AdShowOutcome AdNetwork::NextShowOutcome(AdFormat format) {
  const int i = Index(format);
  const AdFormatBehaviour& b = settings_.Behaviour(format);
  // Read when a filled load is delivered, not when it is requested, so entries go out in delivery
  // order. Once the script is used up, the format's fixed outcome applies.
  if (showScriptPos_[i] < b.showScript.size()) return b.showScript[showScriptPos_[i]++];
  return b.show;
}

template <class Ad>
std::shared_ptr<Ad> AdNetwork::MakeFullScreen(ads_detail::Recycler<Ad>& made, std::string_view unitId) {
  // The first callable makes an object with room in its event lists; the second gives it its ad
  // unit, which the constructor does not take.
  return made.Get(
      [this] {
        auto* ad = new Ad(AdFullScreen::Key{}, self_);
        MakeRoom(ad->onClosed);
        MakeRoom(ad->onFailedToShow);
        return ad;
      },
      [unitId](AdFullScreen& ad) { ad.Reuse(unitId); });
}

AdNetwork::Queued* AdNetwork::LoadFullScreen(AdFormat format, std::string_view unitId) {
  ErrorText error = ErrorText::None;
  const AdLoadOutcome outcome = NextLoadOutcome(format, unitId, error);
  if (outcome == AdLoadOutcome::Lost) return nullptr;  // the completion never comes
  // The reference points into queue_ and holds only until the next Enqueue. The callers must
  // therefore store their completion in the returned entry straight away.
  Queued& q = Enqueue(settings_.Behaviour(format).loadSeconds, Delivery::FullScreenLoaded);
  q.format = format;
  q.outcome = outcome;
  q.error = error;
  if (outcome == AdLoadOutcome::Fill) {  // the object to fill, for this ad unit
    if (format == AdFormat::Rewarded)
      q.filled = MakeFullScreen(*rewardeds_, unitId);
    else
      q.filled = MakeFullScreen(*interstitials_, unitId);
  }
  return &q;
}

void AdNetwork::LoadInterstitial(std::string_view unitId, const AdRequest&, InterstitialDone done) {
  // For a lost load there is no entry, and the completion is dropped without being called.
  if (Queued* q = LoadFullScreen(AdFormat::Interstitial, unitId)) q->interstitialDone = std::move(done);
}

void AdNetwork::LoadRewarded(std::string_view unitId, const AdRequest&, RewardedDone done) {
  if (Queued* q = LoadFullScreen(AdFormat::Rewarded, unitId)) q->rewardedDone = std::move(done);
}

// ---------------------------------------------------------------- banners

std::shared_ptr<AdBanner> AdNetwork::CreateBanner(std::string_view unitId, AdSize size, BannerEdge edge) {
  std::shared_ptr<AdBanner> banner = bannerViews_->Get(
      [this] {
        auto* b = new AdBanner(AdBanner::Key{}, self_);
        MakeRoom(b->onLoaded);
        MakeRoom(b->onLoadFailed);
        return b;
      },
      [&](AdBanner& b) { b.Reuse(nextId_++, unitId, size, edge); });
  // Registers a slot at once, still invisible because nothing has loaded.
  BannerChanged(*banner);
  return banner;
}

void AdNetwork::BannerLoad(AdBanner& banner) {
  ErrorText error = ErrorText::None;
  const AdLoadOutcome outcome = NextLoadOutcome(AdFormat::Banner, banner.unitId(), error);
  if (outcome == AdLoadOutcome::Lost) return;  // the banner stays loading
  Queued& q = Enqueue(settings_.banner.loadSeconds, Delivery::BannerLoaded);
  q.format = AdFormat::Banner;
  q.outcome = outcome;
  q.error = error;  // "Empty" carries an empty message
  // Two quick loads carry serials 1 and 2. When the first result arrives the banner is already at
  // 2, so Deliver drops it.
  q.serial = banner.loadSerial_;
  q.banner = banner.weak_from_this();
}

void AdNetwork::BannerChanged(const AdBanner& banner) {
  BannerSlot* slot = nullptr;
  for (BannerSlot& s : banners_)
    if (s.id == banner.id()) slot = &s;
  if (!slot) {
    // Unit, size and edge are copied once, since they stay fixed for the life of an id; later
    // calls change only visibility. The pointer is taken after push_back, which may move the
    // slots.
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
  // Queues the failure for the pump and holds the advertisement weakly, so a pending error does
  // not keep it alive.
  auto fail = [this, &ad](ErrorText error) {
    Queued& q = Enqueue(0, Delivery::FailedToShow);
    q.error = error;
    q.ad = ad.weak_from_this();
  };
  if (ad.shown_) return fail(ErrorText::AlreadyShown);
  if (showingId_ != 0) return fail(ErrorText::AnotherShowing);
  // Set after the check for another view, so an advertisement refused for that reason can be tried
  // again. One that expired or is scripted to fail counts as shown, and a second try reports
  // AlreadyShown.
  ad.shown_ = true;
  if (ad.outcome_ == AdShowOutcome::Expired) return fail(ErrorText::Expired);
  if (ad.outcome_ == AdShowOutcome::FailToShow) return fail(ErrorText::FailedToShow);

  const AdFormatBehaviour& b = settings_.Behaviour(ad.format_);
  const bool rewarded = ad.format_ == AdFormat::Rewarded;
  // Kept as a member because SetPresenter opens the same view again on a new presenter.
  FullScreenAdView& view = currentView_;
  view = {};
  view.id = ad.id_;
  view.format = ad.format_;
  view.unitId = ad.unitId_;
  view.countdownSeconds = rewarded ? b.rewardSeconds : 0;
  view.autoWatch = ad.outcome_ == AdShowOutcome::Watch;
  if (ad.outcome_ == AdShowOutcome::Hang) {
    view.closeLockSeconds = b.hangSeconds;
    view.autoCloseSeconds = b.hangSeconds;
  } else if (rewarded) {
    // With a rewardSeconds of 30, a watched advertisement closes itself after 30 seconds and any
    // other after 15, halfway through the countdown.
    view.autoCloseSeconds = view.autoWatch ? b.rewardSeconds : b.rewardSeconds * 0.5f;
  } else {
    view.autoCloseSeconds = b.showSeconds;
  }
  // The state is complete before the presenter is called, so a report it makes from inside
  // OpenFullScreen already finds a matching id.
  ad.showing_ = true;
  showingId_ = ad.id_;
  showing_ = ad.weak_from_this();
  presenter_->OpenFullScreen(view);
}

void AdNetwork::FullScreenGone(AdFullScreen& ad) {
  // An advertisement that is not on screen must not close another one's view. Only the id is used,
  // because the destructor also calls this, when weak pointers to the object no longer lock. No
  // Closed delivery is queued.
  if (showingId_ != ad.id_) return;
  presenter_->CloseFullScreen(showingId_);
  showingId_ = 0;
  showing_.reset();
}

void AdNetwork::ViewerClosed(uint64_t id) {
  // Zero stands for no view and would otherwise match an empty showingId_. Reports for an earlier
  // view are ignored as well.
  if (id == 0 || id != showingId_) return;
  std::shared_ptr<AdFullScreen> ad = showing_.lock();
  // Cleared even if the advertisement object is gone; otherwise each later show would be refused
  // with AnotherShowing.
  showingId_ = 0;
  showing_.reset();
  if (!ad) return;
  ad->showing_ = false;
  Enqueue(0, Delivery::Closed).ad = ad;
}

void AdNetwork::ViewerEarnedReward(uint64_t id) {
  if (id == 0 || id != showingId_) return;
  std::shared_ptr<AdFullScreen> ad = showing_.lock();
  // The flag lets only the first report through. The presenter has to report the reward before the
  // close, since closing resets showingId_ and a later report is ignored.
  if (!ad || ad->format_ != AdFormat::Rewarded || ad->rewardEarned_) return;
  ad->rewardEarned_ = true;
  Enqueue(0, Delivery::RewardEarned).ad = ad;
}

// ---------------------------------------------------------------- presentation

void AdNetwork::SetPresenter(std::unique_ptr<AdPresenter> presenter) {
  // The old presenter is emptied while it is still installed, then the new one gets the banners
  // and the open view. Passing null installs the headless one.
  if (showingId_) presenter_->CloseFullScreen(showingId_);
  for (const BannerSlot& s : banners_) presenter_->RemoveBanner(s.id);
  presenter_->network_ = nullptr;
  presenter_ = presenter ? std::move(presenter) : std::make_unique<HeadlessAdPresenter>();
  presenter_->network_ = this;
  for (const BannerSlot& s : banners_) presenter_->UpdateBanner(s);
  if (showingId_) presenter_->OpenFullScreen(currentView_);
}

// Null when another kind of presenter is installed.
HeadlessAdPresenter* AdNetwork::headlessPresenter() {
  return dynamic_cast<HeadlessAdPresenter*>(presenter_.get());
}

// ---------------------------------------------------------------- pump

AdNetwork::Queued& AdNetwork::Enqueue(double delaySeconds, Delivery kind) {
  Queued& q = queue_.emplace_back();
  // Uses the unscaled clock, like the presenter's Advance: a load of 1.5 seconds requested at 10
  // is due at 11.5 whatever the time scale.
  q.due = engine_.time().unscaledTime + delaySeconds;
  q.kind = kind;
  return q;
}

void AdNetwork::Enqueue(double delaySeconds, std::function<void()> call) {
  Enqueue(delaySeconds, Delivery::Call).call = std::move(call);
}

// Returns the shared error_, which the next call overwrites, so a handler that wants to keep the
// error must copy it.
const AdError& AdNetwork::ErrorOf(const Queued& q) {
  switch (q.error) {
    case ErrorText::None:
      error_.message.clear();
      break;
    case ErrorText::InvalidUnit:
      error_.message = "Invalid ad unit id";
      break;
    case ErrorText::Offline:
      error_.message = "Network error: the internet is not reachable";
      break;
    case ErrorText::NoFill:
      error_.message = settings_.Behaviour(q.format).errorMessage;
      break;
    case ErrorText::AlreadyShown:
      error_.message = "The ad has already been shown";
      break;
    case ErrorText::AnotherShowing:
      error_.message = "Another full-screen ad is showing";
      break;
    case ErrorText::Expired:
      error_.message = "The ad has expired";
      break;
    case ErrorText::FailedToShow:
      error_.message = "The ad failed to show";
      break;
  }
  return error_;
}

void AdNetwork::Deliver(Queued& q) {
  switch (q.kind) {
    case Delivery::Call:
      if (q.call) q.call();
      return;
    case Delivery::FullScreenLoaded: {
      const bool rewarded = q.format == AdFormat::Rewarded;
      // Without a completion nothing is handed out, and neither an id nor a show script entry is
      // used.
      if (rewarded ? !q.rewardedDone : !q.interstitialDone) return;
      std::shared_ptr<AdFullScreen> ad;
      // A fill passes an advertisement and a null error, an error passes a null advertisement and
      // a message, and any other outcome passes null for both.
      const AdError* error = nullptr;
      if (q.outcome == AdLoadOutcome::Fill) {
        ad = std::move(q.filled);
        ad->id_ = nextId_++;
        ad->outcome_ = NextShowOutcome(q.format);
        if (rewarded) {
          const AdFormatBehaviour& b = settings_.Behaviour(q.format);
          ad->reward_.type = b.rewardType;
          ad->reward_.amount = b.rewardAmount;
        }
      } else if (q.outcome == AdLoadOutcome::Error) {
        error = &ErrorOf(q);
      }
      if (rewarded)
        q.rewardedDone(std::static_pointer_cast<AdRewarded>(std::move(ad)), error);
      else
        q.interstitialDone(std::static_pointer_cast<AdInterstitial>(std::move(ad)), error);
      return;
    }
    case Delivery::BannerLoaded: {
      // The lock keeps the banner alive while its handlers run, even if one of them drops the last
      // other reference.
      std::shared_ptr<AdBanner> b = q.banner.lock();
      if (!b || b->destroyed_ || b->loadSerial_ != q.serial) return;
      b->loading_ = false;
      if (q.outcome == AdLoadOutcome::Fill) {
        b->loaded_ = true;
        BannerChanged(*b);
        b->onLoaded();
      } else {
        // loaded_ is left alone, so a banner that was showing an earlier load stays visible.
        b->onLoadFailed(ErrorOf(q));
      }
      return;
    }
    case Delivery::FailedToShow:
    case Delivery::Closed:
    case Delivery::RewardEarned: {
      std::shared_ptr<AdFullScreen> a = q.ad.lock();
      if (!a || a->destroyed_) return;
      if (q.kind == Delivery::FailedToShow) {
        a->onFailedToShow(ErrorOf(q));
      } else if (q.kind == Delivery::Closed) {
        a->onClosed();
      } else {
        // Taken out before the call, so a handler that destroys the advertisement does not destroy
        // the function it is running in. The explicit null is needed because a moved-from
        // std::function has an unspecified value.
        auto onReward = std::move(a->onReward_);
        a->onReward_ = nullptr;
        if (onReward) onReward(a->reward_);
      }
      return;
    }
  }
}

void AdNetwork::Update() {
  // Runs before the queue is measured, so a close or reward reported here goes out in this same
  // update.
  presenter_->Advance(engine_.time().unscaledDeltaTime);
  if (queue_.empty()) return;
  const double now = engine_.time().unscaledTime;
  const size_t n = queue_.size();  // what a delivery queues waits for the next frame
  bool delivered = false;
  for (size_t i = 0; i < n; ++i) {
    // Skips instead of stopping, as the queue is in request order and not sorted by due time: a
    // slow load may stand ahead of a close due now. The small margin absorbs rounding.
    if (queue_[i].delivered || queue_[i].due > now + 1e-9) continue;
    Queued q = std::move(queue_[i]);  // a delivery may queue more (and move queue_)
    queue_[i].delivered = true;
    delivered = true;
    Deliver(q);
  }
  // Erased only after the loop, so indexes stay valid during it; the remaining entries keep their
  // order.
  if (delivered) std::erase_if(queue_, [](const Queued& q) { return q.delivered; });
}

}  // namespace eng
