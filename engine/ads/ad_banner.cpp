/*
 * Keeps a banner's own flags and passes changes on through a weak link, so a view that outlives
 * its network still updates itself but reaches no presenter.
 */
#include "engine/ads/ad_banner.h"

#include "engine/ads/ad_network.h"

namespace eng {

void AdBanner::Reuse(uint64_t id, std::string_view unitId, AdSize size, BannerEdge edge) {
  id_ = id;
  unitId_.assign(unitId);  // in place: the same unit fits the buffer it had
  size_ = size;
  edge_ = edge;
  // A load in the new life therefore gets a serial that no earlier load of this object had.
  loading_ = loaded_ = shown_ = destroyed_ = false;  // loadSerial_ goes on counting
}

AdBanner::~AdBanner() {
  // Destroy has already sent BannerGone.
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
