#pragma once
namespace engine {
// Registers the Animator component, the AnimatorController asset kind
// (controller files) and the curve files with the type registry, and routes
// animation events to the bound operations of behaviours. Safe to call more than once.
void RegisterAnimTypes();
}  // namespace engine
