#pragma once
namespace eng {
// Registers the widget components and the sprite and font assets' field kinds (idempotent).
void RegisterUiTypes();
}  // namespace eng
