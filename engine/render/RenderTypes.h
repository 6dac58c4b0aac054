#pragma once
namespace engine {
// Registers the drawing components, the Material asset kind (material files)
// and the Mesh asset kind (built-in shapes by name: "Box", "Sphere", ...) with
// the type registry. Safe to call more than once.
void RegisterRenderTypes();
}  // namespace engine
