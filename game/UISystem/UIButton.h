#pragma once
// Click feedback for any button widget: a click sound and a short press-scale effect. Placed
// beside a UiButton (one is added when the object has none), it adds one click listener at
// creation, beside whatever listeners the designer or other code put on the button, and that
// listener runs for every click:
//   1. the click sound: clickSound, else the screen manager's settings' defaultClickSound,
//      played once on the manager's audio source (silent without a clip or a source);
//   2. the press effect: the object's local scale tweens to originalScale x scaleAmount over
//      scaleDuration, then back to originalScale over scaleDuration (the tween system's default
//      ease). Earlier presses are not stopped, so quick clicks overlap.
// originalScale is the local scale at creation.
#include <memory>

#include <glm/vec3.hpp>

#include "engine/audio/clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"

namespace GameUI {

class UIButton : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<UIButton>& t);

  eng::UiButton* Button() const { return button.get(); }
  glm::vec3 OriginalScale() const { return originalScale; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnClicked();
  void PlayClickSound();
  void AnimateClick();

  std::shared_ptr<eng::AudioClip> clickSound;  // none: the screen manager's default click sound
  float scaleAmount = 0.95f;
  float scaleDuration = 0.1f;  // seconds, each half of the press effect

  eng::Ref<eng::UiButton> button;
  eng::Ref<eng::UiRect> rectTransform;
  glm::vec3 originalScale{1};
  eng::EventToken clickToken_;
};

}  // namespace GameUI
