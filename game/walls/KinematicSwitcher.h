#pragma once
// A one-shot trigger volume that holds pieces up until a bullet flies into it: the first collider
// to enter decides. A bullet releases every piece and the volume goes, the bullet flying on; any
// other collider only disarms it, and it stays where it is, releasing nothing ever after.
// The pieces drop out with their own push but are not blasted; they need an owner that armed them.
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace Dravent {

class WallPiece;

class KinematicSwitcher : public engine::BehaviourT<KinematicSwitcher> {
 public:
  std::vector<engine::Handle<WallPiece>> rbs;  // the pieces to release; set in the scene
  bool active = true;                          // armed until the first collider enters

  // The first collider to enter disarms the switcher; a bullet also releases the pieces.
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Dravent
