#include "engine/ads/ad_full_screen.h"

#include "engine/ads/ad_network.h"

namespace eng {

AdFullScreen::AdFullScreen(std::weak_ptr<AdNetwork*> network, AdFormat format, uint64_t id,
                           std::string unitId, AdShowOutcome outcome, AdReward reward)
    : network_(std::move(network)),
      format_(format),
      id_(id),
      unitId_(std::move(unitId)),
      outcome_(outcome),
      reward_(std::move(reward)) {}

AdFullScreen::~AdFullScreen() {
  if (destroyed_ || !showing_) return;
  if (auto n = network_.lock()) (*n)->FullScreenGone(*this);
}

bool AdFullScreen::CanShow() const {
  return !destroyed_ && !shown_ && outcome_ != AdShowOutcome::Expired && !network_.expired();
}

void AdFullScreen::Destroy() {
  if (destroyed_) return;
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
