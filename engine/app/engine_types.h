#pragma once
namespace eng {
// Registers the engine's own component and record types (idempotent).
void RegisterEngineTypes();
}  // namespace eng
