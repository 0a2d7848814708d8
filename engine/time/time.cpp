/*
 * Stores a new time scale only if it is usable.
 */
#include "engine/time/time.h"

#include <cmath>

namespace eng {

void TimeState::SetTimeScale(float s) {
  // Zero is let through, since it stops game time.
  if (std::isfinite(s) && s >= 0) timeScale = s;
}

}  // namespace eng
