#pragma once
// The runner: placed at the start point, loses a hit point per bullet that reaches it, dies at
// zero hit points or on touching a wall (ragdoll and shields let go), speeds up at the finish.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vec3.h"

namespace engine {
class Animator;
class Rigidbody;
class ParticleSystem;
class LineRenderer;
class Collider;
namespace ecs {
class World;
}
}  // namespace engine

namespace Dravent {

struct GameData;
class PlayerShields;

class Player : public engine::BehaviourT<Player> {
 public:
  engine::ecs::World* _world = nullptr;  // set by Init
  GameData* _gameData = nullptr;         // set by Init
  engine::Handle<engine::Transform> handToTake;  // where the bonus game puts a shield
  int hp = 0;                                    // may go below zero; only exactly 0 kills
  engine::Handle<PlayerShields> playerShields;
  engine::Handle<engine::Animator> animator;
  std::vector<engine::Handle<engine::Rigidbody>> bones;  // kinematic until death; [0] is the camera's after it
  engine::Handle<engine::ParticleSystem> bloodFX;
  engine::Vec3 lastBullet;  // forward direction of the last bullet that reached the runner
  float speedMult = 1;      // 2 once past the finish line
  engine::Handle<engine::LineRenderer> sgline;  // the bonus game's aim line; its parent is shown
  bool isDead = false;      // set by Die: later hits still land, but are neither counted nor heard

  // Full hit points, placed at the object tagged "Respawn" (if the scene has one), shield ring built.
  void Init(engine::ecs::World& world, GameData& gameData);
  // One hit: red flash, camera shake, blood; dies when hp reaches exactly 0.
  void Damage();
  // Signals game over, stops the animation and throws the ragdoll and the shields with velocity.
  void Die(engine::Vec3 velocity);
  // Shows the bonus game's aim line in one colour.
  void ShowLine(engine::Color color);
  // Hides the bonus game's aim line.
  void HideLine();

  // Walls kill, bullets hurt (and are destroyed), the finish line speeds the runner up; nothing
  // counts before Init.
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Dravent
