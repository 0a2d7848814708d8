/*
 * Draws test advertisements as widgets under one overlay that is built once, in the constructor;
 * later calls switch those widgets on and off and refill them, and a banner strip is added the
 * first time its id is seen. OpenFullScreen stores the view and resets the clock, Advance moves
 * that clock and from it drives the countdown, the reward report and the late close button, and
 * PressClose hides the view and reports it closed. CloseFullScreen hides without reporting.
 * Widgets are held through Ref handles and tested before use, so an overlay that has gone leaves
 * the calls without effect on it.
 */
#include "engine/ads/ad_widget_presenter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/format.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

namespace eng {

namespace {

const Color kBackdrop{0, 0, 0, 0.85f};
const Color kCard{0.96f, 0.96f, 0.94f, 1};
const Color kInterstitialAccent{0.95f, 0.55f, 0.12f, 1};
// Colours both the rewarded header and the filling part of its countdown bar.
const Color kRewardedAccent{0.22f, 0.70f, 0.35f, 1};
const Color kCountdownTrack{0.80f, 0.80f, 0.78f, 1};
const Color kClose{0.15f, 0.15f, 0.17f, 1};
const Color kBanner{0.12f, 0.45f, 0.85f, 1};
const Color kInk{0.13f, 0.13f, 0.15f, 1};
const Color kWhite{1, 1, 1, 1};

// Where the two anchors differ on an axis, size is an offset from the anchored span and not a
// length: Body's -64 across the 440 wide card leaves 376.
UiRect& Rect(Object& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
             glm::vec2 size) {
  UiRect* r = o.AddComponent<UiRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeOffset = size;
  return *r;
}

UiImage& Image(Object& o, Color color) {
  UiImage* image = o.AddComponent<UiImage>();
  image->color = color;
  return *image;
}

UiText& Text(Object& o, std::string text, float size, Color color) {
  UiText* label = o.AddComponent<UiText>();
  label->text = std::move(text);
  label->fontSize = size;
  label->color = color;
  label->alignment = UiTextAlign::Center;
  return *label;
}

}  // namespace

WidgetAdPresenter::WidgetAdPresenter(Engine& engine) : engine_(engine) {
  UiSystem::Of(engine_);  // here, at set-up, rather than from a canvas inside the frame's walk
  Build();
}

WidgetAdPresenter::~WidgetAdPresenter() {
  // The listener captures this, and a destroyed object is freed only at the end of the frame, so
  // the button can outlive the presenter for a while. Without this line a press in that time would
  // call into a dead presenter.
  if (UiButton* b = closeButton_.get()) b->onClick.RemoveAllListeners();
  if (Object* o = overlay_.get()) engine_.Destroy(o);
}

Object& WidgetAdPresenter::Child(Object& parent, const char* name) {
  return engine_.CreateObject(name, &parent.transform());
}

void WidgetAdPresenter::Build() {
  Object& overlay = engine_.CreateObject("AdOverlay");
  engine_.KeepAcrossLoads(overlay);
  overlay_ = &overlay;
  UiCanvas* canvas = overlay.AddComponent<UiCanvas>();
  canvas->sortOrder = kSortOrder;

  Object& full = Child(overlay, "FullScreen");
  // Stays inactive until OpenFullScreen, so the backdrop does not take the game's presses in the
  // meantime.
  full.SetActive(false);
  fullScreen_ = &full;
  Rect(full, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Image(full, kBackdrop);  // takes every press aimed at the game below

  Object& card = Child(full, "Card");
  Rect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {440, 680});
  Image(card, kCard);
  Object& header = Child(card, "Header");
  header_ = &header;
  Rect(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 96});
  // The colour here is only a start value; OpenFullScreen sets it anew for each format.
  headerImage_ = &Image(header, kInterstitialAccent);
  Object& headerLabel = Child(header, "Label");
  Rect(headerLabel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Text(headerLabel, "Test Ad", 44, kWhite);
  Object& body = Child(card, "Body");
  // Body and Unit are both placed from the card's middle: Body covers -20 to 100 and Unit -70 to
  // -30, which leaves a gap of 10 between them. Growing one means moving the other.
  Rect(body, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 40}, {-64, 120});
  bodyText_ = &Text(body, "", 30, kInk);
  Object& unit = Child(card, "Unit");
  Rect(unit, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -50}, {-48, 40});
  unitText_ = &Text(unit, "", 18, kInk);
  Object& track = Child(card, "Countdown");
  countdown_ = &track;
  Rect(track, {0, 0}, {1, 0}, {0.5f, 0}, {0, 32}, {-64, 18});
  Image(track, kCountdownTrack);
  Object& bar = Child(track, "Bar");
  Rect(bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  UiImage& barImage = Image(bar, kRewardedAccent);
  barImage.fill = UiFill::LeftToRight;
  barImage.fillAmount = 0;
  countdownBar_ = &barImage;
  Object& countdownLabel = Child(track, "Label");
  Rect(countdownLabel, {0, 1}, {1, 1}, {0.5f, 0}, {0, 8}, {0, 40});
  countdownText_ = &Text(countdownLabel, "", 26, kInk);

  Object& close = Child(full, "Close");
  close_ = &close;
  Rect(close, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {72, 72});
  Image(close, kClose);
  Object& mark = Child(close, "Label");
  Rect(mark, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Text(mark, "X", 40, kWhite);
  UiButton* button = close.AddComponent<UiButton>();
  // Capturing this obliges the destructor to remove the listener.
  button->onClick.AddListener([this] { PressClose(); });
  closeButton_ = button;
}

// Resets all that the previous view left behind before the widgets become visible, so a reused
// overlay never shows the old text, bar or close button.
void WidgetAdPresenter::OpenFullScreen(const FullScreenAdView& view) {
  view_ = view;
  open_ = true;
  rewardReported_ = false;
  elapsed_ = 0;
  const bool rewarded = view.format == AdFormat::Rewarded;
  if (UiImage* h = headerImage_.get()) h->color = rewarded ? kRewardedAccent : kInterstitialAccent;
  if (Object* c = countdown_.get()) c->SetActive(rewarded);
  if (UiImage* bar = countdownBar_.get()) bar->fillAmount = 0;
  if (UiText* body = bodyText_.get())
    body->SetText(rewarded ? "Rewarded test advertisement" : "Interstitial test advertisement");
  if (UiText* unit = unitText_.get()) unit->SetText(std::string(view.unitId));
  // -1 is a value the countdown never reaches, so the ShowCountdown below writes the label even if
  // the last view ended on the same number.
  shownSeconds_ = -1;
  ShowCountdown();
  // With no lock the button is there at once; otherwise Advance brings it up when the lock has run
  // out.
  if (Object* c = close_.get()) c->SetActive(view.closeLockSeconds <= 0);
  if (Object* f = fullScreen_.get()) {
    f->SetActive(true);
    f->transform().SetSiblingIndex(f->parent()->transform().childCount() - 1);  // above the banners
  }
}

void WidgetAdPresenter::CloseFullScreen(uint64_t id) {
  // A close for another id is ignored, so a late call for an earlier advertisement cannot hide the
  // one now up.
  if (!open_ || view_.id != id) return;
  open_ = false;
  if (Object* f = fullScreen_.get()) f->SetActive(false);
}

void WidgetAdPresenter::PressClose() {
  if (!open_) return;
  // The id is copied and the view closed before reporting, because a handler may open the next
  // advertisement at once, which overwrites view_ and sets open_ again.
  const uint64_t id = view_.id;
  CloseFullScreen(id);
  ReportClosed(id);
}

float WidgetAdPresenter::countdownProgress() const {
  // A countdown of zero or less counts as complete, which also avoids dividing by zero.
  if (view_.countdownSeconds <= 0) return 1;
  return static_cast<float>(std::clamp(elapsed_ / view_.countdownSeconds, 0.0, 1.0));
}

void WidgetAdPresenter::ShowCountdown() {
  UiText* label = countdownText_.get();
  if (!label || view_.format != AdFormat::Rewarded) return;
  const double left = std::max(0.0, view_.countdownSeconds - elapsed_);
  // Rounds up, so 3.8 s left reads 4 and zero appears only at the end. The small subtraction keeps
  // accumulated rounding, such as 3.0000001, from showing 4.
  const int seconds = static_cast<int>(std::ceil(left - 1e-6));
  if (seconds == shownSeconds_) return;  // the text changes once a second
  shownSeconds_ = seconds;
  label->SetText(seconds > 0 ? Format("Reward in {0} s", seconds) : std::string("Reward earned"));
}

void WidgetAdPresenter::Advance(float realDelta) {
  if (!open_) return;
  elapsed_ += realDelta;
  if (view_.format == AdFormat::Rewarded) {
    if (UiImage* bar = countdownBar_.get()) bar->fillAmount = countdownProgress();
    ShowCountdown();
    // The tolerance matches the label's, so the reward is not held for one more frame when the
    // summed deltas fall just short.
    if (!rewardReported_ && elapsed_ + 1e-6 >= view_.countdownSeconds) {
      // Set before the report, so a handler that leads back into Advance does not earn the reward
      // twice.
      rewardReported_ = true;
      ReportRewardEarned(view_.id);
    }
  }
  // Applies to both formats; the activeSelf test means the button is switched on once and not
  // every frame.
  if (Object* c = close_.get(); c && !c->activeSelf() && elapsed_ + 1e-6 >= view_.closeLockSeconds)
    c->SetActive(true);
}

void WidgetAdPresenter::UpdateBanner(const BannerSlot& banner) {
  Object* overlay = overlay_.get();
  if (!overlay) return;
  // Creates an empty handle for an unknown id, and an empty handle is what makes the strip get
  // built below. Edge and size are read only then; later updates change visibility alone.
  Ref<Object>& slot = banners_[banner.id];
  if (!slot) {
    Object& strip = Child(*overlay, ("Banner_" + std::to_string(banner.id)).c_str());
    const bool top = banner.edge == BannerEdge::Top;
    // The same value serves as anchor and pivot, 1 at the top and 0 at the bottom, so the strip
    // lies flush inside its edge whatever its height.
    const float y = top ? 1.f : 0.f;
    Rect(strip, {0.5f, y}, {0.5f, y}, {0.5f, y}, {0, 0},
         {static_cast<float>(banner.size.width), static_cast<float>(banner.size.height)});
    Image(strip, kBanner);
    Object& label = Child(strip, "Label");
    Rect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Text(label, "Test Ad", 24, kWhite);
    // The new strip was added after the full-screen view and would be drawn over it; moving the
    // view to the last place restores the order.
    if (Object* f = fullScreen_.get()) f->transform().SetSiblingIndex(overlay->transform().childCount() - 1);
    slot = &strip;
  }
  slot->SetActive(banner.visible);
}

void WidgetAdPresenter::RemoveBanner(uint64_t id) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  if (Object* o = it->second.get()) {
    o->SetActive(false);  // off the screen now; freed at the end of the frame
    engine_.Destroy(o);
  }
  // Forgetting the id lets a later UpdateBanner with the same id build a new strip, perhaps with
  // another size or edge.
  banners_.erase(it);
}

}  // namespace eng
