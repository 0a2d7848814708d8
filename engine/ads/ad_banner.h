#pragma once
// A banner view of the stand-in advertising network: a strip at one edge of the screen that loads
// an advertisement for its ad unit and shows it while it is both loaded and shown.
//
// Made by AdNetwork::CreateBanner. Its events are raised on the frame loop by the network's pump,
// never inside the call that caused them; a destroyed view raises nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/ad_types.h"
#include "engine/core/event.h"

namespace eng {

class AdNetwork;
namespace ads_detail {
template <class T>
class Recycler;
}

class AdBanner : public std::enable_shared_from_this<AdBanner> {
 public:
  // Only the network makes views.
  class Key {
    Key() = default;
    friend class AdNetwork;
  };
  AdBanner(Key, std::weak_ptr<AdNetwork*> network) : network_(std::move(network)) {}
  ~AdBanner();  // takes the view off the screen
  AdBanner(const AdBanner&) = delete;
  AdBanner& operator=(const AdBanner&) = delete;

  uint64_t id() const { return id_; }
  const std::string& unitId() const { return unitId_; }
  AdSize size() const { return size_; }
  BannerEdge edge() const { return edge_; }

  // Starts a load; the result comes later as onLoaded or onLoadFailed. A load replaces one still in
  // flight, whose result is then dropped. The view keeps what it showed until the new result.
  void Load(const AdRequest& request);
  // Whether the view is wanted on screen; it appears once it has loaded. Both are idempotent.
  void Show();
  void Hide();
  // Takes the view off the screen for good; afterwards nothing it does raises anything.
  void Destroy();

  bool loaded() const { return loaded_; }
  bool loading() const { return loading_; }
  bool shown() const { return shown_; }
  bool visible() const { return loaded_ && shown_ && !destroyed_; }
  bool destroyed() const { return destroyed_; }

  Event<> onLoaded;
  Event<const AdError&> onLoadFailed;

 private:
  friend class AdNetwork;
  template <class T>
  friend class ads_detail::Recycler;
  void Changed();  // tells the presenter
  // The network keeps a view its owners have let go and makes it again: Retire ends its life (as
  // Destroy), Reuse starts the next one.
  void Retire() { Destroy(); }
  void Reuse(uint64_t id, std::string_view unitId, AdSize size, BannerEdge edge);

  std::weak_ptr<AdNetwork*> network_;
  uint64_t id_ = 0;
  std::string unitId_;
  AdSize size_;
  BannerEdge edge_ = BannerEdge::Bottom;
  uint64_t loadSerial_ = 0;  // a result counts only for the newest load
  bool loading_ = false;
  bool loaded_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
};

}  // namespace eng
