// Scene names and scene-set fields of the walls and their pieces.
#include "engine/assets/TypeRegistry.h"
#include "game/frame/GameTypes.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

void RegisterWallTypes() {
  engine::TypeRegistry::Register<WallPiece>("WallPiece")
      .Field("startVelocity", &WallPiece::startVelocity)
      .Field("delay", &WallPiece::delay);
}

}  // namespace Dravent
