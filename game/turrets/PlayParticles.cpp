#include "game/turrets/PlayParticles.h"

#include "engine/fx/ParticleSystem.h"

namespace Dravent {

void PlayParticles::Play() {
  // An event can outlive its effect (an animation keeps playing after the effect's object went).
  if (particles) particles->Play();
}

}  // namespace Dravent
