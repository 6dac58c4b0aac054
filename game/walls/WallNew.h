#pragma once
// A staged wall: several prepared models, one per stage of damage, stage 0 first. Every bullet
// that hits the wall's own collider counts; every second hit shows the next model, and the
// debris of the model on show is released at its first hit. At the last model the wall counts
// as broken, its collider goes and it stops reacting.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ecs/World.h"

namespace Dravent {

class WallPieceNew;

class WallNew : public engine::BehaviourT<WallNew> {
 public:
  std::vector<engine::Handle<WallPieceNew>> _ruins;   // the debris of every model, set in the scene
  std::vector<engine::Handle<engine::GameObject>> models;  // the models, stage 0 first
  int points = 10;                                     // score for breaking it
  int _pointsToBrake = 0;                              // the stage: index of the model on show
  int _counter = 0;                                    // bullet hits so far
  engine::ecs::World* _world = nullptr;                // set at start-up, before the first frame

  // A bullet hitting the wall is destroyed and counts one hit.
  void OnCollisionEnter(const engine::Collision& collision) override;
  // One hit: advances the stage every second hit; at the last model the wall breaks.
  void DistructionProgress();
  // Shows exactly the model of the current stage, then releases its debris.
  void ChangeModel();
  // Releases the debris of the models on show (pieces already released ignore it).
  void Explode();
};

}  // namespace Dravent
