#pragma once
// Keeps the children of a scenery object switched on only while the runner is within 80 units,
// so a long course does not draw (or simulate) what lies far ahead or behind. It works once the
// scene's wiring has handed it the runner; until then it changes nothing.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Dravent {

class DistActivate : public engine::BehaviourT<DistActivate> {
 public:
  // Nearer than this the children are on; at this distance or farther they are off.
  static constexpr float kRange = 80.0f;

  engine::Handle<engine::Transform> _player;  // the runner, from Init
  bool isActivated = true;                    // the children are (considered) on, as authored
  bool isActive = false;                      // works at all; set by Init

  // Hands over the runner; from the next frame on the children follow its distance.
  void Init(engine::Transform& player);
  // Switches the direct children on or off when the runner crosses the range.
  void Update() override;
};

}  // namespace Dravent
