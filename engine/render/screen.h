#pragma once
// The size of the drawable area in pixels. The window keeps it current; without a window (headless
// runs, tests) it reads as a portrait phone screen, 540 x 960, unless set.
namespace eng {
namespace Screen {

inline constexpr int kDefaultWidth = 540;
inline constexpr int kDefaultHeight = 960;

int Width();
int Height();
// Width over height (never zero or infinite).
float Aspect();
// Sizes below 1 pixel are taken as 1.
void SetSize(int width, int height);

}  // namespace Screen
}  // namespace eng
