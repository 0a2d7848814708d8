#pragma once
// Full-screen advertisements of the stand-in advertising network: interstitials and rewarded
// advertisements, each shown at most once.
//
// Made by AdNetwork::LoadInterstitial / LoadRewarded. Events are raised on the frame loop by the
// network's pump, never inside the call that caused them: after a show, either onFailedToShow, or
// (rewarded) the reward callback when the reward has been earned and then onClosed when the viewer
// closes the advertisement. A destroyed advertisement raises nothing and leaves the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/ad_settings.h"
#include "engine/ads/ad_types.h"
#include "engine/core/event.h"

namespace eng {

class AdNetwork;
namespace ads_detail {
template <class T>
class Recycler;
}

class AdFullScreen : public std::enable_shared_from_this<AdFullScreen> {
 public:
  class Key {
    Key() = default;
    friend class AdNetwork;
  };
  virtual ~AdFullScreen();  // takes the advertisement off the screen
  AdFullScreen(const AdFullScreen&) = delete;
  AdFullScreen& operator=(const AdFullScreen&) = delete;

  AdFormat format() const { return format_; }
  uint64_t id() const { return id_; }
  const std::string& unitId() const { return unitId_; }
  // What the network scripted for this advertisement's show (engine/ads/ad_settings.h).
  AdShowOutcome outcome() const { return outcome_; }

  // True while it can be shown: not shown before, not destroyed, not expired, and its network alive.
  bool CanShow() const;
  // Ends it: off the screen if it is up, and nothing is raised from now on.
  void Destroy();

  bool shown() const { return shown_; }      // a show was asked for
  bool showing() const { return showing_; }  // on screen now
  bool destroyed() const { return destroyed_; }

  Event<> onClosed;
  Event<const AdError&> onFailedToShow;

 protected:
  AdFullScreen(std::weak_ptr<AdNetwork*> network, AdFormat format);
  void StartShow(std::function<void(const AdReward&)> onReward);
  const AdReward& rewardValue() const { return reward_; }

 private:
  friend class AdNetwork;
  template <class T>
  friend class ads_detail::Recycler;
  // The network keeps an object its owners have let go and loads it again: Retire ends its life
  // (as Destroy), Reuse starts the next one for an ad unit; the network fills in the rest.
  void Retire() { Destroy(); }
  void Reuse(std::string_view unitId);

  std::weak_ptr<AdNetwork*> network_;
  AdFormat format_;
  uint64_t id_ = 0;
  std::string unitId_;
  AdShowOutcome outcome_ = AdShowOutcome::Watch;
  AdReward reward_;
  std::function<void(const AdReward&)> onReward_;
  bool shown_ = false;
  bool showing_ = false;
  bool rewardEarned_ = false;
  bool destroyed_ = false;
};

class AdInterstitial final : public AdFullScreen {
 public:
  AdInterstitial(Key, std::weak_ptr<AdNetwork*> network)
      : AdFullScreen(std::move(network), AdFormat::Interstitial) {}
  // Shows it over the game. When it cannot be shown, onFailedToShow follows.
  void Show() { StartShow(nullptr); }
};

class AdRewarded final : public AdFullScreen {
 public:
  AdRewarded(Key, std::weak_ptr<AdNetwork*> network) : AdFullScreen(std::move(network), AdFormat::Rewarded) {}
  // Shows it over the game; `onEarned` runs once when the viewer has earned the reward, before
  // onClosed. Closed early, it never runs.
  void Show(std::function<void(const AdReward&)> onEarned) { StartShow(std::move(onEarned)); }
  const AdReward& reward() const { return rewardValue(); }
};

}  // namespace eng
