/*
 * Tracks one advertisement's life and hands its shows to the network, which sets shown_ and
 * showing_ itself and later raises the events.
 */
#include "engine/ads/ad_full_screen.h"

#include "engine/ads/ad_network.h"

namespace eng {

AdFullScreen::AdFullScreen(std::weak_ptr<AdNetwork*> network, AdFormat format)
    : network_(std::move(network)), format_(format) {}

void AdFullScreen::Reuse(std::string_view unitId) {
  unitId_.assign(unitId);  // in place: the same unit fits the buffer it had
  // Zero means no id yet; the network gives one when the load is delivered.
  id_ = 0;
  outcome_ = AdShowOutcome::Watch;
  shown_ = showing_ = rewardEarned_ = destroyed_ = false;
}

AdFullScreen::~AdFullScreen() {
  if (destroyed_ || !showing_) return;
  if (auto n = network_.lock()) (*n)->FullScreenGone(*this);
}

bool AdFullScreen::CanShow() const {
  // Another advertisement on screen is not considered here; FullScreenShow checks that.
  return !destroyed_ && !shown_ && outcome_ != AdShowOutcome::Expired && !network_.expired();
}

void AdFullScreen::Destroy() {
  if (destroyed_) return;
  // Deliveries already queued for this object check this flag and are dropped.
  destroyed_ = true;
  onClosed.Clear();
  onFailedToShow.Clear();
  onReward_ = nullptr;
  if (showing_) {
    if (auto n = network_.lock()) (*n)->FullScreenGone(*this);
    showing_ = false;
  }
}

void AdFullScreen::StartShow(std::function<void(const AdReward&)> onReward) {
  if (destroyed_) return;
  auto n = network_.lock();
  if (!n) return;
  onReward_ = std::move(onReward);
  (*n)->FullScreenShow(*this);
}

}  // namespace eng
