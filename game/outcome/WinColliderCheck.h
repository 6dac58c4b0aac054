#pragma once
// The finish zone at the end of a course: when the runner enters its trigger it plays its effect,
// switches touch input off and, half a second later, starts the bonus game. It reacts once per
// level, and only to the runner. It also brings in the bonus area's targets: breakable
// obstacles that only a thrown shield reaches, kept out of the scene until the finish.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {
class Collider;
class ParticleSystem;
namespace ecs {
class World;
}
}  // namespace engine

namespace Dravent {

struct GameData;
class SmallGame;

class WinColliderCheck : public engine::BehaviourT<WinColliderCheck> {
 public:
  engine::ecs::World* _world = nullptr;  // set by Init
  GameData* _gameData = nullptr;         // set by Init
  bool isActive = false;                 // armed by Init, spent by the runner's first entry
  engine::Handle<SmallGame> smallGame;   // the bonus area
  engine::Handle<engine::ParticleSystem> finishFX;
  // The bonus targets (KinematicSwitcherSmall obstacles below this object, authored inactive);
  // may be empty. At the finish the object is switched on and the targets' pieces armed.
  engine::Handle<engine::Transform> targets;

  // Arms the zone.
  void Init(engine::ecs::World& world, GameData& gameData);
  // Plays the effect, wakes the bonus targets and schedules the bonus game (BonusGameData in
  // 0.5 s) for the ring's shields.
  void Finish();
  // Goes straight to the final animation, skipping the bonus game; bindable from the scene.
  void Win();

  // The runner's first entry spends the zone, calls Finish and switches input off.
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Dravent
