/*
 * Runs two independent routines from the first frame, one waiting to load the scene and one
 * growing the panel; they line up only because both use 1.5 s.
 */
#include "LoadingScreen.h"

#include <algorithm>

#include "engine/core/engine.h"

void LoadingScreen::OnFirstFrame() {
  // The game scene's files are read over the splash's frames, so its load does not parse them.
  engine().PrepareSceneLoad(1);
  StartRoutine(GoGameScreen());
  StartRoutine(ScaleAnimation());
}

eng::Routine LoadingScreen::GoGameScreen() {
  co_await eng::Wait::Seconds(1.5f);
  engine().LoadScene(1);
}

eng::Routine LoadingScreen::ScaleAnimation() {
  eng::Object* panel = loadingScreen.get();
  if (!panel) co_return;
  const glm::vec3 startScale = panel->transform().localScale();
  const glm::vec3 targetScale(1, 1, 1);
  const float duration = 1.5f;
  float elapsed = 0;
  do {
    elapsed += engine().time().deltaTime;
    float t = std::clamp(elapsed / duration, 0.f, 1.f);
    // Linear blend: from a start scale of 0.5, 0.75 s gives t = 0.5 and scale 0.75. The panel is
    // fetched anew each frame because it may vanish between frames.
    if (eng::Object* p = loadingScreen.get()) p->transform().SetLocalScale(startScale + (targetScale - startScale) * t);
    co_await eng::Wait::NextFrame();
  } while (elapsed < duration);
  if (eng::Object* p = loadingScreen.get()) p->transform().SetLocalScale(targetScale);
}
