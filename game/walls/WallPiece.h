#pragma once
// One breakable piece of a Wall or a turret. Armed by its owner at start-up (tagged "Wall", so
// the runner dies on touching it, and held without a body: its Rigidbody is switched off until
// the release); the first bullet that hits it releases it and counts one hit for the owner.
// Released pieces are handed to WallsBreakingSystem through their entity.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ecs/World.h"

namespace Dravent {

class WallPiece : public engine::BehaviourT<WallPiece> {
 public:
  engine::ecs::World* _world = nullptr;  // set by Init
  bool _isEnable = false;                // armed and not yet released; guards DestroyPiece
  bool _isCol = false;                   // no bullet has counted on this piece yet
  bool startVelocity = false;            // an extra outward push when released
  std::function<void()> distructProgress;  // the owner's DistructionProgress
  float delay = 3;                       // seconds a released piece lies before it fades
  int _entity = 0;                       // the piece's entity, created by Init
  engine::ecs::PackedEntity _kept;       // the same with its generation: the entity goes when the piece fades

  // Arms the piece for its owner: tags it "Wall" and gives it its entity. Once only.
  void Init(engine::ecs::World& world, std::function<void()> progress);
  // Releases the piece (once): WallsBreakingSystem drops it out of its place.
  void DestroyPiece();
  // Marks the piece to be blown away from its owner's centre in the next physics step.
  void Explode();

  // The first bullet to hit an armed piece releases it, counts for the owner and is destroyed.
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Dravent
