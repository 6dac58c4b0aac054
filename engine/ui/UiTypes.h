#pragma once
namespace engine {
// Registers the canvas components and the BoundCall struct with the type
// registry, and routes button calls through the registry's operations. Safe to
// call more than once.
void RegisterUiTypes();
}  // namespace engine
