/*
 * Describes ParticleSystem to the type registry in one chain that pairs each name with a pointer
 * to the member or method behind it.
 */
#include "engine/fx/FxTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {

void RegisterFxTypes() {
  // Ranges are not checked here but where the values are used: Simulate raises duration to at
  // least 1e-4, Emit limits maxParticles to 0 through kParticleCeiling, and ConeDirection clamps
  // coneAngle to 0 through 180 degrees.
  TypeRegistry::Register<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("startColor", &ParticleSystem::startColor).NeedsAlpha()
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("shape", &ParticleSystem::shape)  // 0 sphere, 1 cone
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Operation("Play", &ParticleSystem::Play)
      .Operation("Stop", &ParticleSystem::Stop);
}

}  // namespace engine
