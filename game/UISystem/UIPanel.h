#pragma once
// The base of every screen: one open/close state machine with tweened show and hide
// animations, an optional modal background, open and close sounds, public callback lists and
// hooks for the screens. Screens never open each other: callers go through UIManager, which
// finds panels by class and keeps the list of open panels; a panel reports to the manager when
// it has opened or closed and asks it to show or hide the modal background.
//
// States (IsOpen, IsAnimating; the panel's object):
//   Closed   false, false  inactive
//   Opening  false, true   active
//   Open     true,  false  active, in the manager's open list
//   Closing  true,  true   active, still in the open list
// Open and Close in the wrong state only run their callback, at once. CloseImmediate ends an
// Open, Closing or Opening panel at once; the completion of the animation it cuts short, and
// the callback given to that Open or Close, never run. (A panel still opening is closed too, so
// that closing every screen also takes away one that was just asked to show.)
//
// Order of notifications. Open: OnBeforeOpen, OnBeforeOpenInternal, SetData (OnDataSet),
// modal background, sound, animation; when it ends: OnAfterOpen, OnAfterOpenInternal,
// registration with the manager, the callback. Close: OnBeforeClose, OnBeforeCloseInternal,
// modal background, sound, animation; when it ends: deactivation, OnAfterClose,
// OnAfterCloseInternal, unregistration, the callback. CloseImmediate: modal background,
// alpha 0, deactivation, OnAfterClose, OnAfterCloseInternal, unregistration.
//
// Animations run on the tween system; their completion steps run from its update (at once,
// inside Open or Close, for None and for Custom hooks that call back at once). Slides move by
// the screen's width or height in screen pixels, whatever the canvas scale.
//
// A panel whose object is inactive when its scene loads is created by its first Open; that Open
// keeps it active and ends with the panel open, like any other.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include <glm/glm.hpp>

#include "UISystem/UIAnimationType.h"
#include "UISystem/UIPanelType.h"
#include "engine/audio/clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"

namespace GameUI {

class UIPanel : public eng::Component {
 public:
  using Callback = std::function<void()>;
  static void Reflect(eng::TypeBuilder<UIPanel>& t);

  // Raised with the panel, handlers in the order added.
  eng::Event<UIPanel*> OnBeforeOpen;
  eng::Event<UIPanel*> OnAfterOpen;
  eng::Event<UIPanel*> OnBeforeClose;
  eng::Event<UIPanel*> OnAfterClose;

  // panelId, or the unqualified class name of the concrete panel ("InGamePanel").
  std::string PanelId() const;
  UIPanelType PanelType() const { return panelType; }
  int SortingOrder() const { return sortingOrder; }
  bool IsModal() const { return isModal; }
  bool IsOpen() const { return isOpen; }
  bool IsAnimating() const { return isAnimating; }

  // `data` (empty: none) is handed to SetData. The callbacks may be empty.
  // Called by the UI manager when the panel registers (at start-up, closed): room for what its
  // first opening would otherwise make.
  virtual void OnRegistered() {}
  virtual void Open(std::any data = {}, Callback onComplete = {});
  virtual void Close(Callback onComplete = {});
  virtual void CloseImmediate();
  // Ignored here; UIPanelOf<T> takes data of its type.
  virtual void SetData(const std::any& data);

  void OnValidate() override;

  // The unqualified name of a class: "GameUI::MainPanel" -> "MainPanel".
  static std::string UnqualifiedName(const std::type_info& type);

 protected:
  UIPanel() = default;
  // Subclasses that override these call the base first.
  void OnCreate() override;
  void OnDestroy() override;
  virtual void OnBeforeOpenInternal() {}
  virtual void OnAfterOpenInternal() {}
  virtual void OnBeforeCloseInternal() {}
  virtual void OnAfterCloseInternal() {}
  // For UIAnimationType::Custom: run an animation of your own and call onComplete exactly once
  // when it ends. The base calls it at once.
  virtual void OnCustomOpenAnimation(Callback onComplete);
  virtual void OnCustomCloseAnimation(Callback onComplete);

  eng::UiOpacityGroup* canvasGroup() const { return canvasGroup_.get(); }
  eng::UiRect* rectTransform() const { return rectTransform_.get(); }

  // Designer fields.
  std::string panelId;
  UIPanelType panelType = UIPanelType::Screen;
  int sortingOrder = 0;  // -100..100
  bool isModal = false;
  UIAnimationType openAnimation = UIAnimationType::Fade;
  UIAnimationType closeAnimation = UIAnimationType::Fade;
  float openDuration = 0.3f;
  float closeDuration = 0.3f;
  eng::Ease openEase = eng::Ease::OutBack;
  eng::Ease closeEase = eng::Ease::InQuad;
  std::shared_ptr<eng::AudioClip> customOpenSound;
  std::shared_ptr<eng::AudioClip> customCloseSound;

  // Written by the panel and its subclasses.
  bool isOpen = false;

 private:
  void OpenMethod() { Open(); }
  void CloseMethod() { Close(); }
  void AnimateOpen();
  void AnimateClose();
  void FinishOpen(uint32_t token);
  void FinishClose(uint32_t token);
  void KillAnimation();
  void PlaySound(const std::shared_ptr<eng::AudioClip>& custom, bool opening);
  // The screen's size in pixels, as anchored-position units of this panel's rectangle.
  glm::vec2 ScreenInUnits();
  void TakeParts();

  bool isAnimating = false;
  eng::Sequence currentAnimation;
  // Each animation start takes a new token; a completion step whose token is no longer current
  // belongs to an animation that was cut short and does nothing.
  uint32_t animationToken_ = 0;
  Callback openCallback_, closeCallback_;
  bool activating_ = false;  // inside Open's activation step
  eng::Ref<eng::UiOpacityGroup> canvasGroup_;
  eng::Ref<eng::UiRect> rectTransform_;
  glm::vec2 originalPosition{0};
  glm::vec3 originalScale{1};
  float originalAlpha = 1;
};

}  // namespace GameUI
