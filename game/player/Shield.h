#pragma once
// One shield of the ring: its colour, its body, and the trigger that hands bullets to the
// shield-hit step.
#include "engine/core/Component.h"
#include "game/frame/BulletColor.h"

namespace engine {
class Rigidbody;
class Collider;
class MeshCollider;
namespace ecs {
class World;
}
}  // namespace engine

namespace Dravent {

class Shield : public engine::BehaviourT<Shield> {
 public:
  engine::ecs::World* _world = nullptr;  // where hits are reported; set by Init
  BulletColorRef color;                  // set by Init
  engine::Handle<engine::Rigidbody> rb;  // kinematic while carried
  engine::Handle<engine::Collider> col;  // the trigger that catches bullets
  engine::Handle<engine::MeshCollider> mCol;  // solid collider, off while carried

  // Takes its colour: names the object after the colour id and paints the first child's renderer.
  // Also gives it its colour's symbol on both faces (shown while colour symbols are on).
  void Init(engine::ecs::World& world, BulletColorRef colour);

  // A bullet entering the trigger becomes one HitData; the bullet is untagged so that no other
  // shield, and not the runner, takes it again before the hit is handled.
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void AddSymbols(const engine::Transform& shown);
};

}  // namespace Dravent
