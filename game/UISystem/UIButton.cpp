/*
 * Gives a button its click sound and press effect through one listener, added at creation and
 * removed by its token at destruction.
 */
#include "UISystem/UIButton.h"

#include "UISystem/UIExtensions.h"
#include "UISystem/UIManager.h"
#include "UISystem/UISettings.h"
#include "engine/audio/source.h"
#include "engine/tween/tween.h"

namespace GameUI {

void UIButton::Reflect(eng::TypeBuilder<UIButton>& t) {
  t.Menu("UI/UI Button");
  t.Field("clickSound", &UIButton::clickSound);
  t.Field("scaleAmount", &UIButton::scaleAmount);
  t.Field("scaleDuration", &UIButton::scaleDuration);
  t.State("button", &UIButton::button);
  t.State("rectTransform", &UIButton::rectTransform);
  t.State("originalScale", &UIButton::originalScale);
}

void UIButton::OnCreate() {
  // Makes sure there is a button to listen to, so the listener is bound whether or not the scene
  // supplied one.
  button = UIExtensions::GetOrAddComponent<eng::UiButton>(object());
  rectTransform = object().GetComponent<eng::UiRect>();
  originalScale = transform().localScale();
  if (eng::UiButton* b = button.get()) clickToken_ = b->onClick.AddListener([this] { OnClicked(); }, this);
}

void UIButton::OnDestroy() {
  if (eng::UiButton* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void UIButton::OnClicked() {
  PlayClickSound();
  AnimateClick();
}

void UIButton::PlayClickSound() {
  UIManager* m = UIManager::Instance();
  std::shared_ptr<eng::AudioClip> clip = clickSound;
  // The button's own clip wins; the shared default is read at click time, so a changed setting
  // applies to the next click.
  if (!clip && m && m->Settings()) clip = m->Settings()->defaultClickSound;
  eng::AudioSource* source = m ? m->GetAudioSource() : nullptr;
  if (clip && source) source->PlayOneShot(clip);
}

void UIButton::AnimateClick() {
  // Both targets derive from originalScale, not from the current scale, so repeated clicks do not
  // shrink the object further. With scale 1 and the default values it goes to 0.95 and back to 1
  // in about 0.2 seconds.
  eng::Tweens().Scale(transform(), originalScale * scaleAmount, scaleDuration).OnComplete(this, [this] {
    eng::Tweens().Scale(transform(), originalScale, scaleDuration);
  });
}

}  // namespace GameUI
