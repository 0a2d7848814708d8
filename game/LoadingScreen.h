#pragma once
// The loading scene's splash: grows the panel to full size and, after 1.5 s of game time,
// replaces the loading scene with the game scene (build index 1).
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

class LoadingScreen : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LoadingScreen>& t) {
    t.Menu("Game/Loading Screen");
    t.Field("loadingScreen", &LoadingScreen::loadingScreen);
  }
  void OnFirstFrame() override;

 private:
  eng::Routine GoGameScreen();
  eng::Routine ScaleAnimation();

  eng::Ref<eng::Object> loadingScreen;
};
