/*
 * Names the ways a screen can appear and disappear, and registers those names with the engine's
 * enum traits.
 */
#pragma once
// How a screen shows and hides (see UIPanel).
#include "engine/core/field_traits.h"

namespace GameUI {

enum class UIAnimationType { None = 0, Fade = 1, Scale = 2, SlideLeft = 3, SlideRight = 4, SlideUp = 5, SlideDown = 6, Custom = 7 };

}  // namespace GameUI

// Stands outside the namespace, hence the qualified names. A new enumerator needs its own pair
// here too.
ENG_ENUM(GameUI::UIAnimationType, {GameUI::UIAnimationType::None, "None"}, {GameUI::UIAnimationType::Fade, "Fade"},
         {GameUI::UIAnimationType::Scale, "Scale"}, {GameUI::UIAnimationType::SlideLeft, "SlideLeft"},
         {GameUI::UIAnimationType::SlideRight, "SlideRight"}, {GameUI::UIAnimationType::SlideUp, "SlideUp"},
         {GameUI::UIAnimationType::SlideDown, "SlideDown"}, {GameUI::UIAnimationType::Custom, "Custom"});
