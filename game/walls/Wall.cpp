#include "game/walls/Wall.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/frame/Breaking.h"
#include "game/frame/RunStats.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

void Wall::Init(engine::ecs::World& world) {
  _world = &world;
  isCount = true;
  // The pieces outlive the wall's behaviour if the scene destroys it first; a handle makes such
  // a late hit count for nothing instead of calling into freed memory.
  const engine::Handle<Wall> self(this);
  for (auto& piece : _ruins)
    if (piece) piece->Init(world, [self] {
      if (self) self->DistructionProgress();
    });
}

void Wall::DistructionProgress() {
  if (!CountBreakingHit(isCount, _pointsToBrake)) return;
  AwardBreak(*this, points, RunStats::Current().wallsBroken, SoundId::WallBroken);
  // The wall's own collider keeps the runner from slipping through the gaps of knocked-out
  // pieces; once broken, the way is open.
  if (auto* collider = gameObject().GetComponent<engine::Collider>()) scene().Destroy(collider);
  for (auto& piece : _ruins) {
    if (!piece) continue;  // already faded away or destroyed
    piece->DestroyPiece();
    piece->Explode();
  }
}

}  // namespace Dravent
