#pragma once
namespace eng {
// Registers the rendering component and record types (meshes, materials, renderers, cameras,
// lights, environment, particles, trails).
void RegisterRenderTypes();
}  // namespace eng
