#pragma once
// Slides an object back and forth between two marker points at a steady rate. The markers are
// lifted out of the object's own tree when it starts, so they may be authored as its children
// and still stay where they were put.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Dravent {

class MoveAB : public engine::BehaviourT<MoveAB> {
 public:
  engine::Handle<engine::Transform> a;  // the end point at t = 0
  engine::Handle<engine::Transform> b;  // the end point at t = 1
  float t = 0;                          // 0 at a, 1 at b; overshoots by at most one step
  float speed = 1;                      // change of t per second
  bool side = true;                     // true: heading for b
  float offset = 0;                     // starting t, so several movers can run out of step

  // Starts at `offset` and hangs both markers under a fresh anchor beside this object.
  void Start() override;
  // One step of t (turning at the ends) and the object placed between the markers.
  void Update() override;
};

}  // namespace Dravent
