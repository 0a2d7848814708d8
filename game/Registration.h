#pragma once
// Registers every engine and game type with the registry, and adds the engine modules.
namespace eng {
class Engine;
struct AppOptions;
}  // namespace eng

void RegisterAllTypes();
void AddGameModules(eng::Engine& engine, const eng::AppOptions& options);
