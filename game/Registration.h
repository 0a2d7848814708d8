#pragma once
// Registers every engine and game type with the registry, and adds the engine modules.
namespace eng {
class Engine;
class Registry;
struct AppOptions;
}  // namespace eng

void RegisterAllTypes();
// Each system registers its own types (defined beside the system's code).
void RegisterFoundationTypes(eng::Registry& r);
void RegisterAudioAndWidgetTypes(eng::Registry& r);
void RegisterTriggerFlowTypes(eng::Registry& r);
void RegisterTriggerPhysicsTypes(eng::Registry& r);
void RegisterTriggerMediaTypes(eng::Registry& r);
void RegisterLevelSystemTypes(eng::Registry& r);
void RegisterCurrencyTypes(eng::Registry& r);
void RegisterStateMachineTypes(eng::Registry& r);

void AddGameModules(eng::Engine& engine, const eng::AppOptions& options);
