#include "game/walls/KinematicSwitcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/frame/Constants.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

void KinematicSwitcher::OnTriggerEnter(engine::Collider& other) {
  if (!active) return;
  active = false;
  if (!other.gameObject().CompareTag(Constants::Tags::bullet)) return;
  // Pieces already faded away are skipped; unarmed or released ones ignore the call.
  for (auto& piece : rbs)
    if (piece) piece->DestroyPiece();
  scene().Destroy(&gameObject());
}

}  // namespace Dravent
