#pragma once
// What the player sees of the stand-in ad network, drawn with the widget layer: banners as strips
// at their screen edge, and full-screen test advertisements over the game (a dimmed backdrop that
// takes every press, a card, a close button; the rewarded one with a countdown bar that earns the
// reward when it fills, and can be closed early without it). The close button stays away while a
// hanging advertisement holds it back.
//
// The widgets live under one canvas, "AdOverlay", drawn above every other (sortOrder 32000) and
// kept across scene loads:
//   AdOverlay/Banner_<id>                 a banner strip, labelled "Test Ad"
//   AdOverlay/FullScreen                  active while a full-screen advertisement is up
//   AdOverlay/FullScreen/Card             the advertisement: Header ("Test Ad"), Body (the format),
//                                         Unit (the ad unit), Countdown (rewarded: bar and Label)
//   AdOverlay/FullScreen/Close            the close button (a UiButton)
// The overlay is built at construction, so make this presenter outside the frame's module walk
// (module set-up). Times are real seconds.
#include <cstdint>
#include <map>

#include "engine/ads/ad_presenter.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace eng {

class UiButton;
class UiImage;
class UiText;

class WidgetAdPresenter final : public AdPresenter {
 public:
  static constexpr int kSortOrder = 32000;
  explicit WidgetAdPresenter(Engine& engine);
  ~WidgetAdPresenter() override;

  void OpenFullScreen(const FullScreenAdView& view) override;
  void CloseFullScreen(uint64_t id) override;
  void UpdateBanner(const BannerSlot& banner) override;
  void RemoveBanner(uint64_t id) override;
  void Advance(float realDelta) override;

  // The viewer presses the close button (what a click on it does).
  void PressClose();
  Object* overlay() const { return overlay_.get(); }
  bool fullScreenUp() const { return open_; }
  // Rewarded: how much of the countdown has run, 0..1.
  float countdownProgress() const;

 private:
  void Build();
  void ShowCountdown();
  Object& Child(Object& parent, const char* name);

  Engine& engine_;
  Ref<Object> overlay_;
  Ref<Object> fullScreen_;
  Ref<Object> countdown_;
  Ref<Object> header_;
  Ref<Object> close_;
  Ref<UiImage> countdownBar_;
  Ref<UiImage> headerImage_;
  Ref<UiButton> closeButton_;
  Ref<UiText> bodyText_;
  Ref<UiText> unitText_;
  Ref<UiText> countdownText_;
  int shownSeconds_ = -1;  // the whole seconds the countdown label shows
  std::map<uint64_t, Ref<Object>> banners_;
  FullScreenAdView view_;
  bool open_ = false;
  bool rewardReported_ = false;
  double elapsed_ = 0;
};

}  // namespace eng
