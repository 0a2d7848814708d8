/*
 * Registers the settings record's create-menu entry and designer fields, and repairs a modal
 * background alpha that is not a finite number in 0..1, logging both values.
 */
#include "UISystem/UISettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/format.h"

namespace GameUI {

void UISettings::Reflect(eng::TypeBuilder<UISettings>& t) {
  t.Menu("UI/Settings").AssetName("UISettings");
  t.Field("defaultOpenSound", &UISettings::defaultOpenSound);
  t.Field("defaultCloseSound", &UISettings::defaultCloseSound);
  t.Field("defaultClickSound", &UISettings::defaultClickSound);
  t.Field("modalBackgroundAlpha", &UISettings::modalBackgroundAlpha);
}

void UISettings::OnValidate() {
  const float a = modalBackgroundAlpha;
  if (std::isfinite(a) && a >= 0 && a <= 1) return;
  // Infinities reach the clamp and become 0 or 1; NaN needs its own branch because clamp would
  // hand it back unchanged.
  modalBackgroundAlpha = std::isnan(a) ? DEFAULT_MODAL_BACKGROUND_ALPHA : std::clamp(a, 0.f, 1.f);
  eng::Log::Error(eng::Format("UI settings \"{0}\": modalBackgroundAlpha {1} is outside 0..1; using {2}", name(), a,
                              modalBackgroundAlpha));
}

}  // namespace GameUI
