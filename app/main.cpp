#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "game/Registration.h"

int main(int argc, char** argv) {
  // Before any window: a terminal's Ctrl-C or a system's request to end quits the game as its
  // QUIT button does, windowed or headless, with the saves made at the end.
  eng::Engine::QuitOnTerminationSignals();
  eng::AppHooks hooks;
  hooks.registerTypes = [] { RegisterAllTypes(); };
  hooks.addModules = [](eng::Engine& engine, const eng::AppOptions& options) {
    AddGameModules(engine, options);
  };
  return eng::RunApp(argc, argv, hooks);
}
