#include "engine/ads/ad_banner.h"

#include "engine/ads/ad_network.h"

namespace eng {

AdBanner::AdBanner(Key, std::weak_ptr<AdNetwork*> network, uint64_t id, std::string unitId, AdSize size,
                   BannerEdge edge)
    : network_(std::move(network)), id_(id), unitId_(std::move(unitId)), size_(size), edge_(edge) {}

AdBanner::~AdBanner() {
  if (destroyed_) return;
  if (auto n = network_.lock()) (*n)->BannerGone(id_);
}

void AdBanner::Load(const AdRequest&) {
  if (destroyed_) return;
  ++loadSerial_;
  loading_ = true;
  if (auto n = network_.lock()) (*n)->BannerLoad(*this);
}

void AdBanner::Show() {
  if (destroyed_ || shown_) return;
  shown_ = true;
  Changed();
}

void AdBanner::Hide() {
  if (destroyed_ || !shown_) return;
  shown_ = false;
  Changed();
}

void AdBanner::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  loading_ = false;
  onLoaded.Clear();
  onLoadFailed.Clear();
  if (auto n = network_.lock()) (*n)->BannerGone(id_);
}

void AdBanner::Changed() {
  if (auto n = network_.lock()) (*n)->BannerChanged(*this);
}

}  // namespace eng
