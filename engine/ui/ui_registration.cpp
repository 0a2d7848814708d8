#include "engine/ui/ui_registration.h"

#include "engine/core/registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_pointer_relay.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"

namespace eng {

void RegisterUiTypes() {
  auto& r = Registry::Get();
  r.Register<UiCanvas>("UiCanvas");
  r.Register<UiRect>("UiRect");
  r.Register<UiImage>("UiImage");
  r.Register<UiText>("UiText");
  r.Register<UiOpacityGroup>("UiOpacityGroup");
  r.Register<UiButton>("UiButton");
  r.Register<UiToggle>("UiToggle");
  r.Register<UiSlider>("UiSlider");
  r.Register<UiPointerRelay>("UiPointerRelay");
}

}  // namespace eng
