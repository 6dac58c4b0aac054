#pragma once
// A debris piece of one model of a WallNew. It waits, hidden with its model, until the model is
// shown and hit; then it is released and blown away at once, untagged and on the debris layer,
// so that it neither kills the runner nor catches shields.
#include "engine/core/Component.h"
#include "engine/ecs/World.h"

namespace Dravent {

class WallPieceNew : public engine::BehaviourT<WallPieceNew> {
 public:
  engine::ecs::World* _world = nullptr;  // set by Init
  bool _isEnable = true;                 // not yet released
  bool startVelocity = false;            // an extra outward push when released
  int _entity = 0;                       // the piece's entity, created by Init
  engine::ecs::PackedEntity _kept;       // the same with its generation: the entity goes when the piece fades

  // Releases and blasts the piece (once): gives it its entity for WallsBreakingSystem.
  void Init(engine::ecs::World& world);
  // Marks the piece released.
  void DestroyPiece();
  // Marks the piece to be blown away in the next physics step.
  void Explode();
};

}  // namespace Dravent
