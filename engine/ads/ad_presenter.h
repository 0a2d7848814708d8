#pragma once
// What the player sees of the stand-in advertising network. The network tells a presenter which
// banners are on screen and which full-screen advertisement to put up or take down; the presenter
// reports back what the viewer did (closed it, earned the reward), and the network turns those
// reports into the advertisement's events at its next pump.
//
// A presenter runs on the frame loop. It must not call back into advertisements or their owners:
// it only reports. HeadlessAdPresenter, the default, stands in for a viewer with a clock.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ads/ad_types.h"

namespace eng {

class AdNetwork;

// The ad unit identifiers below point into the banner view or advertisement itself: they stay valid
// while the presenter shows it (until RemoveBanner or CloseFullScreen, or the viewer's close).
struct BannerSlot {
  uint64_t id = 0;
  std::string_view unitId;
  AdSize size;
  BannerEdge edge = BannerEdge::Bottom;
  bool visible = false;  // loaded and shown
};

struct FullScreenAdView {
  uint64_t id = 0;
  AdFormat format = AdFormat::Interstitial;
  std::string_view unitId;
  // Rewarded: the reward is earned when this countdown (real seconds) ends. 0 otherwise.
  float countdownSeconds = 0;
  // The close control appears after this many real seconds (a hanging advertisement holds it back).
  float closeLockSeconds = 0;
  // For a viewer without a user: close after this many real seconds, and whether to wait for the
  // reward (the countdown) first.
  float autoCloseSeconds = 0;
  bool autoWatch = true;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Puts a full-screen advertisement up over the game. At most one is up at a time.
  virtual void OpenFullScreen(const FullScreenAdView& view) = 0;
  // Takes it down without a report (the advertisement was destroyed, or the network is going).
  virtual void CloseFullScreen(uint64_t id) = 0;
  // A banner view changed (created, loaded, shown, hidden).
  virtual void UpdateBanner(const BannerSlot& banner) = 0;
  // A banner view is gone.
  virtual void RemoveBanner(uint64_t id) = 0;
  // Once per frame, from the network's pump, with the frame's real time.
  virtual void Advance(float realDelta) = 0;

 protected:
  // The viewer's actions; ignored unless `id` is the advertisement up now.
  void ReportClosed(uint64_t id);
  void ReportRewardEarned(uint64_t id);
  AdNetwork* network() const { return network_; }

 private:
  friend class AdNetwork;
  AdNetwork* network_ = nullptr;
};

// A viewer with a clock: closes each full-screen advertisement after its autoCloseSeconds, having
// earned the reward first when it watches to the end. Keeps the banner slots for inspection.
class HeadlessAdPresenter final : public AdPresenter {
 public:
  void OpenFullScreen(const FullScreenAdView& view) override;
  void CloseFullScreen(uint64_t id) override;
  void UpdateBanner(const BannerSlot& banner) override;
  void RemoveBanner(uint64_t id) override;
  void Advance(float realDelta) override;

  // The advertisement up now, or null.
  const FullScreenAdView* fullScreen() const { return open_ ? &view_ : nullptr; }
  const std::vector<BannerSlot>& banners() const { return banners_; }
  int visibleBannerCount() const;

 private:
  FullScreenAdView view_;
  bool open_ = false;
  bool freshlyOpened_ = false;  // the frame it opened does not count towards its time
  bool rewardReported_ = false;
  double elapsed_ = 0;
  std::vector<BannerSlot> banners_;
};

}  // namespace eng
