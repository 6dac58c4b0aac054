#pragma once
// A wall of WallPieces across the course. Each bullet that first hits one of its pieces counts
// one hit; at the last hit the wall breaks: the points are awarded once, the wall's own collider
// goes, and every piece still there is released and blown away.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ecs/World.h"

namespace Dravent {

class WallPiece;

class Wall : public engine::BehaviourT<Wall> {
 public:
  std::vector<engine::Handle<WallPiece>> _ruins;  // the pieces, set in the scene
  int _pointsToBrake = 3;                         // hits still needed to break the wall
  int points = 10;                                // score for breaking it
  engine::ecs::World* _world = nullptr;           // set by Init
  bool isCount = false;                           // counting hits: from Init until the wall breaks

  // Arms every piece with this wall's progress as its callback. Called once at start-up.
  void Init(engine::ecs::World& world);
  // One hit on one of the pieces; the last one breaks the wall.
  void DistructionProgress();
};

}  // namespace Dravent
