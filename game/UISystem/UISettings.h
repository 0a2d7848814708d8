#pragma once
// The screen system's designer settings: default sounds for screens and buttons and the
// opacity of the modal background. A record asset made from the create menu "UI/Settings".
// Wherever the screen manager has no settings, the sounds are none and the alpha is 0.7.
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/asset.h"
#include "engine/core/registry.h"

namespace GameUI {

class UISettings : public eng::Record {
 public:
  static constexpr float DEFAULT_MODAL_BACKGROUND_ALPHA = 0.7f;
  static void Reflect(eng::TypeBuilder<UISettings>& t);

  std::shared_ptr<eng::AudioClip> defaultOpenSound;
  std::shared_ptr<eng::AudioClip> defaultCloseSound;
  std::shared_ptr<eng::AudioClip> defaultClickSound;
  float modalBackgroundAlpha = DEFAULT_MODAL_BACKGROUND_ALPHA;  // 0..1

  // An alpha outside 0..1 is an error naming the record and the field; it is limited to the
  // range (NaN: the default).
  void OnValidate() override;
};

}  // namespace GameUI
