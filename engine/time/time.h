#pragma once
// Frame timing. One instance lives in the engine; read it through Time() anywhere.
#include <cstdint>

namespace eng {

struct TimeState {
  // Scaled ("game") time: stops while timeScale is 0.
  float deltaTime = 0;  // this frame's scaled step
  double time = 0;      // scaled seconds since start, at the start of this frame
  // Unscaled ("real") time.
  float unscaledDeltaTime = 0;
  double unscaledTime = 0;
  float timeScale = 1;
  // The physics step. Physics-step hooks advance physics by fixedDeltaTime each call.
  float fixedDeltaTime = 0.02f;
  double fixedTime = 0;           // scaled time of the last physics step
  int maxPhysicsStepsPerFrame = 8;  // catch-up cap; time beyond it is dropped
  uint64_t frameCount = 0;          // frames completed before this one
  int targetFrameRate = -1;         // -1: as fast as the display allows
  bool inPhysicsStep = false;       // true while physics-step hooks run

  // Sets timeScale, refusing negative, NaN and infinite values (they keep the old scale).
  void SetTimeScale(float s);
};

}  // namespace eng
