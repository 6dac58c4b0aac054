#pragma once
// A bullet: the behaviour on the bullet template that remembers which turret fired it and in
// which colour. Only its data is here so far; firing, Init and Delete come with the turrets.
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
};

}  // namespace Dravent
