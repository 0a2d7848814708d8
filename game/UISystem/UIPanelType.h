#pragma once
// The band of a screen. The value matters: the screen manager multiplies it by 1000 when it
// orders the modal background, the back key closes only Screen and Popup panels, and
// CloseAllPanels can be limited to one band.
#include "engine/core/field_traits.h"

namespace GameUI {

enum class UIPanelType { Screen = 0, Popup = 1, Overlay = 2, Tooltip = 3, System = 4 };

}  // namespace GameUI

ENG_ENUM(GameUI::UIPanelType, {GameUI::UIPanelType::Screen, "Screen"}, {GameUI::UIPanelType::Popup, "Popup"},
         {GameUI::UIPanelType::Overlay, "Overlay"}, {GameUI::UIPanelType::Tooltip, "Tooltip"},
         {GameUI::UIPanelType::System, "System"});
