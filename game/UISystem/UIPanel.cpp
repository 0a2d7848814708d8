/*
 * Takes a panel through opening and closing. Open and Close set isAnimating, run the hooks, tell
 * UIManager about the modal background and start AnimateOpen or AnimateClose; these end in
 * FinishOpen or FinishClose, which settle the flags, inform the manager and run the caller's
 * callback. Each animation carries the value animationToken_ had when it started, and a completion
 * whose token is no longer current is ignored. CloseImmediate uses this to cut an animation short.
 * The position, scale and alpha stored by OnCreate are the resting state that animations start
 * from or return to.
 */
#include "UISystem/UIPanel.h"

#include <algorithm>
#include <cmath>

#include "UISystem/UIManager.h"
#include "UISystem/UISettings.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/core/type_name.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"

namespace GameUI {

void UIPanel::Reflect(eng::TypeBuilder<UIPanel>& t) {
  t.Field("panelId", &UIPanel::panelId);
  t.Field("panelType", &UIPanel::panelType);
  t.Field("sortingOrder", &UIPanel::sortingOrder);
  t.Field("isModal", &UIPanel::isModal);
  t.Field("openAnimation", &UIPanel::openAnimation);
  t.Field("closeAnimation", &UIPanel::closeAnimation);
  t.Field("openDuration", &UIPanel::openDuration);
  t.Field("closeDuration", &UIPanel::closeDuration);
  t.Field("openEase", &UIPanel::openEase);
  t.Field("closeEase", &UIPanel::closeEase);
  t.Field("customOpenSound", &UIPanel::customOpenSound);
  t.Field("customCloseSound", &UIPanel::customCloseSound);
  t.State("IsOpen", &UIPanel::isOpen);
  t.State("IsAnimating", &UIPanel::isAnimating);
  t.State("originalPosition", &UIPanel::originalPosition);
  t.State("originalScale", &UIPanel::originalScale);
  t.State("originalAlpha", &UIPanel::originalAlpha);
  t.Getter("PanelId", [](const UIPanel& p) { return p.PanelId(); });
  t.Method("Open", &UIPanel::OpenMethod);
  t.Method("Close", &UIPanel::CloseMethod);
  t.Method("CloseImmediate", &UIPanel::CloseImmediate);
}

std::string UIPanel::PanelId() const {
  if (!panelId.empty()) return panelId;
  // Uses the object's actual class, so two panels of one class without a panelId share an id, and
  // UIManager registers only the first.
  return UnqualifiedName(typeid(*this));
}

std::string UIPanel::UnqualifiedName(const std::type_info& type) { return eng::UnqualifiedName(type); }

void UIPanel::OnValidate() {
  // The limit keeps type × 1000 + sortingOrder apart between panel types: value 1 spans 900 to
  // 1100, value 2 spans 1900 to 2100. An order of 250 becomes 100.
  if (sortingOrder < -100 || sortingOrder > 100) {
    int limited = std::clamp(sortingOrder, -100, 100);
    eng::Log::Error(eng::Format("{0}: {1}.sortingOrder {2} is outside -100..100; using {3}", object().path(),
                                typeName(), sortingOrder, limited));
    sortingOrder = limited;
  }
  for (float* d : {&openDuration, &closeDuration})
    if (!std::isfinite(*d) || *d < 0) {
      eng::Log::Error(eng::Format("{0}: {1} has an animation duration of {2}; using 0", object().path(), typeName(),
                                  *d));
      *d = 0;
    }
}

// Runs at creation and again before each animation, so a part destroyed in between is found or
// added anew before it is dereferenced.
void UIPanel::TakeParts() {
  if (!canvasGroup_) {
    auto* g = object().GetComponent<eng::UiOpacityGroup>();
    canvasGroup_ = g ? g : object().AddComponent<eng::UiOpacityGroup>();
  }
  if (!rectTransform_) {
    auto* r = object().GetComponent<eng::UiRect>();
    if (!r) {
      // Panels are widgets; one made without a rectangle fills its parent.
      r = object().AddComponent<eng::UiRect>();
      r->Stretch();
    }
    rectTransform_ = r;
  }
}

void UIPanel::OnCreate() {
  TakeParts();
  // Read before any animation touches the widgets; a later reading could store a half-faded or
  // shifted state as the resting one.
  originalPosition = rectTransform_->anchoredPosition;
  originalScale = rectTransform_->localScale();
  originalAlpha = canvasGroup_->alpha;
  // An object that starts inactive is created inside Open's SetActive(true). Hiding it here would
  // undo that Open, while a panel created in any other way starts hidden.
  if (activating_) return;  // created by the first Open: that Open goes on with the panel shown
  object().SetActive(false);
  isOpen = false;
}

void UIPanel::OnDestroy() {
  // Makes completions still held by a custom animation stale.
  ++animationToken_;
  KillAnimation();
}

void UIPanel::KillAnimation() {
  if (currentAnimation.IsActive()) currentAnimation.Kill(false);
  currentAnimation.reset();
}

void UIPanel::SetData(const std::any&) {}

// The default completes at once. A replacement must call onComplete when it is done: until then
// isAnimating stays set, Open and Close refuse, and only CloseImmediate ends the state.
void UIPanel::OnCustomOpenAnimation(Callback onComplete) {
  if (onComplete) onComplete();
}
void UIPanel::OnCustomCloseAnimation(Callback onComplete) {
  if (onComplete) onComplete();
}

void UIPanel::PlaySound(const std::shared_ptr<eng::AudioClip>& custom, bool opening) {
  UIManager* m = UIManager::Instance();
  std::shared_ptr<eng::AudioClip> clip = custom;
  // The panel's own clip wins over the default from the settings. With no clip, manager or audio
  // source the panel stays silent.
  if (!clip && m && m->Settings()) clip = opening ? m->Settings()->defaultOpenSound : m->Settings()->defaultCloseSound;
  eng::AudioSource* source = m ? m->GetAudioSource() : nullptr;
  if (clip && source) source->PlayOneShot(clip);
}

void UIPanel::Open(std::any data, Callback onComplete) {
  // A refused call drops its data and leaves the callback of a running animation untouched.
  if (isOpen || isAnimating) {
    if (onComplete) onComplete();
    return;
  }
  // A listener may destroy the panel; the handle is then null, and no member may be used after
  // that.
  eng::Ref<UIPanel> self(this);
  // Set before the event, so a listener that calls Open or Close on this panel gets an immediate
  // return and not a second animation.
  isAnimating = true;
  OnBeforeOpen.Invoke(this);
  if (!self) return;
  OnBeforeOpenInternal();
  // Data arrives before the object is activated, so the panel appears with its content. On a panel
  // created by this Open, SetData therefore runs before OnCreate.
  if (data.has_value()) SetData(data);
  activating_ = true;
  object().SetActive(true);
  activating_ = false;
  if (isModal)
    if (UIManager* m = UIManager::Instance()) m->ShowModalBackground(this);
  PlaySound(customOpenSound, true);
  // Stored before AnimateOpen, because with animation type None FinishOpen runs inside that call
  // and needs it.
  openCallback_ = std::move(onComplete);
  AnimateOpen();
}

void UIPanel::Close(Callback onComplete) {
  // A panel that is still opening cannot be closed this way; CloseImmediate can do it.
  if (!isOpen || isAnimating) {
    if (onComplete) onComplete();
    return;
  }
  eng::Ref<UIPanel> self(this);
  isAnimating = true;
  OnBeforeClose.Invoke(this);
  if (!self) return;
  OnBeforeCloseInternal();
  if (isModal)
    if (UIManager* m = UIManager::Instance()) m->HideModalBackground(this);
  PlaySound(customCloseSound, false);
  closeCallback_ = std::move(onComplete);
  AnimateClose();
}

void UIPanel::CloseImmediate() {
  if (!isOpen && !isAnimating) return;  // closed already
  // Outdates the running animation's token, so a custom animation that reports back later changes
  // nothing.
  ++animationToken_;
  KillAnimation();
  // Pending callbacks are dropped without being run.
  openCallback_ = nullptr;
  closeCallback_ = nullptr;
  if (isModal)
    if (UIManager* m = UIManager::Instance()) m->HideModalBackground(this);
  // The flags are settled before the hooks below, so listeners already see a closed panel.
  isOpen = false;
  isAnimating = false;
  if (eng::UiOpacityGroup* g = canvasGroup_.get()) g->alpha = 0;
  object().SetActive(false);
  OnAfterClose.Invoke(this);
  OnAfterCloseInternal();
  if (UIManager* m = UIManager::Instance()) m->UnregisterOpenPanel(this);
}

void UIPanel::FinishOpen(uint32_t token) {
  // Example: an opening runs with token 5 and CloseImmediate raises the counter to 6; a completion
  // arriving with 5 is ignored.
  if (token != animationToken_) return;
  ++animationToken_;  // a completion step runs once
  currentAnimation.reset();
  isOpen = true;
  isAnimating = false;
  eng::Ref<UIPanel> self(this);
  // Moved to a local first, since a listener may start another animation that stores a new
  // callback. The member is cleared explicitly because a moved-from std::function has no
  // guaranteed state.
  Callback cb = std::move(openCallback_);
  openCallback_ = nullptr;
  OnAfterOpen.Invoke(this);
  if (!self) return;
  OnAfterOpenInternal();
  if (UIManager* m = UIManager::Instance()) m->RegisterOpenPanel(this);
  // Last, because the callback may destroy the panel and no member is used after it.
  if (cb) cb();
}

void UIPanel::FinishClose(uint32_t token) {
  if (token != animationToken_) return;
  ++animationToken_;
  currentAnimation.reset();
  isOpen = false;
  isAnimating = false;
  eng::Ref<UIPanel> self(this);
  Callback cb = std::move(closeCallback_);
  closeCallback_ = nullptr;
  // Hidden before the event, so listeners see the panel gone; it leaves the manager's open list
  // only after the hooks.
  object().SetActive(false);
  OnAfterClose.Invoke(this);
  if (!self) return;
  OnAfterCloseInternal();
  if (UIManager* m = UIManager::Instance()) m->UnregisterOpenPanel(this);
  if (cb) cb();
}

glm::vec2 UIPanel::ScreenInUnits() {
  eng::UiSystem* ui = engine().GetModule<eng::UiSystem>();
  const glm::vec2 screen = ui ? ui->screenSize() : eng::UiSystem::kDefaultScreen;
  eng::UiRect* r = rectTransform_.get();
  if (!ui || !r) return screen;
  // Layout runs first so that pixelsPerUnit reflects the current state.
  ui->Layout();
  // abs handles mirrored scales. A 1920×1080 screen at 2 pixels per unit gives 960×540 units.
  const glm::vec2 ppu = glm::abs(r->pixelsPerUnit());
  // Written as !(x > 0) so that NaN is caught as well as zero; the size in pixels is returned
  // then.
  if (!r->laidOut() || !(ppu.x > 0) || !(ppu.y > 0)) return screen;
  return screen / ppu;
}

static float SafeDuration(float d) { return std::isfinite(d) && d > 0 ? d : 0.f; }

void UIPanel::AnimateOpen() {
  KillAnimation();
  const uint32_t token = ++animationToken_;
  TakeParts();
  eng::UiOpacityGroup& group = *canvasGroup_;
  eng::UiRect& rect = *rectTransform_;
  const float d = SafeDuration(openDuration);
  if (openAnimation == UIAnimationType::None) {
    // An earlier close may have left the panel transparent, scaled to zero or moved away, so all
    // three values are put back.
    group.alpha = originalAlpha;
    rect.SetLocalScale(originalScale);
    rect.anchoredPosition = originalPosition;
    FinishOpen(token);
    return;
  }
  currentAnimation = eng::Tweens().MakeSequence();
  eng::Sequence& seq = currentAnimation;
  glm::vec2 offset{0};
  switch (openAnimation) {
    case UIAnimationType::Fade:
      group.alpha = 0;
      seq.Append(eng::TweenGroupAlpha(group, originalAlpha, d).SetEase(openEase));
      break;
    case UIAnimationType::Scale:
      rect.SetLocalScale({0, 0, 0});
      group.alpha = 0;
      seq.Append(eng::TweenRectScale(rect, originalScale, d).SetEase(openEase));
      // Alpha arrives before the scale does: with a duration of 0.5 s it is complete after 0.35 s.
      seq.Join(eng::TweenGroupAlpha(group, originalAlpha, d * 0.7f));
      break;
    case UIAnimationType::SlideLeft:
    case UIAnimationType::SlideRight:
    case UIAnimationType::SlideUp:
    case UIAnimationType::SlideDown: {
      const glm::vec2 s = ScreenInUnits();
      // The name gives the direction of travel, so the start lies on the opposite side: with a
      // width of 960 units SlideLeft starts at +960 and moves left to the resting position.
      offset = openAnimation == UIAnimationType::SlideLeft    ? glm::vec2(s.x, 0)
               : openAnimation == UIAnimationType::SlideRight ? glm::vec2(-s.x, 0)
               : openAnimation == UIAnimationType::SlideUp    ? glm::vec2(0, -s.y)
                                                              : glm::vec2(0, s.y);
      rect.anchoredPosition = originalPosition + offset;
      group.alpha = 0;
      seq.Append(eng::TweenAnchoredPosition(rect, originalPosition, d).SetEase(openEase));
      seq.Join(eng::TweenGroupAlpha(group, originalAlpha, d * 0.5f));
      break;
    }
    case UIAnimationType::Custom: {
      // A custom animation may outlast the panel, so its completion holds a handle and not a bare
      // pointer.
      eng::Ref<UIPanel> self(this);
      OnCustomOpenAnimation([self, token] {
        if (UIPanel* p = self.get()) p->FinishOpen(token);
      });
      return;
    }
    default: break;  // a value outside the enumeration: only the completion step
  }
  // Capturing this is possible because OnDestroy kills the sequence.
  seq.OnComplete(this, [this, token] { FinishOpen(token); });
}

void UIPanel::AnimateClose() {
  KillAnimation();
  const uint32_t token = ++animationToken_;
  TakeParts();
  eng::UiOpacityGroup& group = *canvasGroup_;
  eng::UiRect& rect = *rectTransform_;
  const float d = SafeDuration(closeDuration);
  if (closeAnimation == UIAnimationType::None) {
    // Position and scale stay at rest; FinishClose then runs before this method returns, so
    // Close's callback has to be stored by now.
    group.alpha = 0;
    FinishClose(token);
    return;
  }
  currentAnimation = eng::Tweens().MakeSequence();
  eng::Sequence& seq = currentAnimation;
  switch (closeAnimation) {
    case UIAnimationType::Fade: seq.Append(eng::TweenGroupAlpha(group, 0, d).SetEase(closeEase)); break;
    case UIAnimationType::Scale:
      seq.Append(eng::TweenRectScale(rect, {0, 0, 0}, d).SetEase(closeEase));
      seq.Join(eng::TweenGroupAlpha(group, 0, d * 0.7f));
      break;
    case UIAnimationType::SlideLeft:
    case UIAnimationType::SlideRight:
    case UIAnimationType::SlideUp:
    case UIAnimationType::SlideDown: {
      const glm::vec2 s = ScreenInUnits();
      // Signs are the reverse of AnimateOpen's, so the panel keeps travelling the same way:
      // SlideLeft enters from +960 and leaves towards -960.
      const glm::vec2 offset = closeAnimation == UIAnimationType::SlideLeft    ? glm::vec2(-s.x, 0)
                               : closeAnimation == UIAnimationType::SlideRight ? glm::vec2(s.x, 0)
                               : closeAnimation == UIAnimationType::SlideUp    ? glm::vec2(0, s.y)
                                                                               : glm::vec2(0, -s.y);
      seq.Append(eng::TweenAnchoredPosition(rect, originalPosition + offset, d).SetEase(closeEase));
      // Fully transparent halfway through: after 0.2 s of a 0.4 s slide.
      seq.Join(eng::TweenGroupAlpha(group, 0, d * 0.5f));
      break;
    }
    case UIAnimationType::Custom: {
      eng::Ref<UIPanel> self(this);
      OnCustomCloseAnimation([self, token] {
        if (UIPanel* p = self.get()) p->FinishClose(token);
      });
      return;
    }
    // A value outside the enumeration adds no tween, but the completion step below still closes
    // the panel.
    default: break;
  }
  seq.OnComplete(this, [this, token] { FinishClose(token); });
}

}  // namespace GameUI
