#pragma once
namespace engine {
// Registers the ParticleSystem component with the type registry. Safe to call more than once.
void RegisterFxTypes();
}  // namespace engine
