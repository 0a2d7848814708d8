/*
 * Forwards a viewer's actions to the attached network, if there is one, and plays a viewer with a
 * clock. Opening a view resets the clock and reward flag; Advance then adds frame time and reports
 * reward and close when due. Each flag changes before its report, so neither repeats for one
 * opening.
 */
#include "engine/ads/ad_presenter.h"

#include <algorithm>

#include "engine/ads/ad_network.h"

namespace eng {

void AdPresenter::ReportClosed(uint64_t id) {
  if (network_) network_->ViewerClosed(id);
}

void AdPresenter::ReportRewardEarned(uint64_t id) {
  if (network_) network_->ViewerEarnedReward(id);
}

void HeadlessAdPresenter::OpenFullScreen(const FullScreenAdView& view) {
  view_ = view;
  open_ = true;
  freshlyOpened_ = true;
  rewardReported_ = false;
  elapsed_ = 0;
}

void HeadlessAdPresenter::CloseFullScreen(uint64_t id) {
  // A late call for an earlier id leaves the current view up.
  if (open_ && view_.id == id) open_ = false;
}

void HeadlessAdPresenter::UpdateBanner(const BannerSlot& banner) {
  for (BannerSlot& b : banners_)
    if (b.id == banner.id) {
      b = banner;
      return;
    }
  banners_.push_back(banner);
}

void HeadlessAdPresenter::RemoveBanner(uint64_t id) {
  std::erase_if(banners_, [id](const BannerSlot& b) { return b.id == id; });
}

int HeadlessAdPresenter::visibleBannerCount() const {
  return static_cast<int>(std::count_if(banners_.begin(), banners_.end(), [](auto& b) { return b.visible; }));
}

void HeadlessAdPresenter::Advance(float realDelta) {
  if (!open_) return;
  if (freshlyOpened_)
    freshlyOpened_ = false;
  else
    elapsed_ += realDelta;
  const uint64_t id = view_.id;
  // Tested before the close, so a frame that reaches both times reports the reward first.
  if (view_.format == AdFormat::Rewarded && view_.autoWatch && !rewardReported_ &&
      elapsed_ + 1e-6 >= view_.countdownSeconds) {
    rewardReported_ = true;
    ReportRewardEarned(id);
  }
  if (open_ && elapsed_ + 1e-6 >= view_.autoCloseSeconds) {
    open_ = false;
    ReportClosed(id);
  }
}

}  // namespace eng
