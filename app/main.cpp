#include "engine/app/app.h"
#include "game/Registration.h"

int main(int argc, char** argv) {
  eng::AppHooks hooks;
  hooks.registerTypes = [] { RegisterAllTypes(); };
  hooks.addModules = [](eng::Engine& engine, const eng::AppOptions& options) {
    AddGameModules(engine, options);
  };
  return eng::RunApp(argc, argv, hooks);
}
