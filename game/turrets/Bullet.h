#pragma once
// A bullet: the behaviour on the bullet template that remembers which turret fired it and in
// which colour. Shields, the runner, wall pieces, catchers and turret men recognise a bullet by
// its object's "Bullet" tag and read these fields.
#include "engine/core/Component.h"

namespace engine {
class Rigidbody;
class Renderer;
class ParticleSystem;
}  // namespace engine

namespace Dravent {

class Bullet : public engine::BehaviourT<Bullet> {
 public:
  int colorId = 0;  // colour id of the turret that fired it
  int turelId = 0;  // that turret's id
  engine::Handle<engine::Rigidbody> rb;
  engine::Handle<engine::Renderer> rend;
  engine::Handle<engine::ParticleSystem> defaultFX;  // child effect, left behind when the bullet goes
  bool wasReturned = false;  // a shield of its colour has sent it back (counted once for the run's summary)

  // Tints the child effect with the bullet's painted colour; called right after firing.
  void Init();
  // Leaves the child effect playing where the bullet was and destroys the bullet.
  void Delete();
};

}  // namespace Dravent
