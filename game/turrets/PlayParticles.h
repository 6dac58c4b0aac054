#pragma once
// Plays one effect when a button or an animation event asks for it.
#include "engine/core/Component.h"

namespace engine {
class ParticleSystem;
}

namespace Dravent {

class PlayParticles : public engine::BehaviourT<PlayParticles> {
 public:
  engine::Handle<engine::ParticleSystem> particles;

  // Plays `particles` (bound in the scene; nothing in the code calls it).
  void Play();
};

}  // namespace Dravent
