#include "game/scenery/DistActivate.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vec3.h"

namespace Dravent {

void DistActivate::Init(engine::Transform& player) {
  _player = &player;
  isActive = true;
}

void DistActivate::Update() {
  // A runner destroyed with its scene leaves the children as they are.
  if (!isActive || !_player) return;
  const float d = engine::Distance(transform().position(), _player->position());
  const bool near = d < kRange;
  if (near == isActivated) return;
  isActivated = near;
  // A copy of the list: switching a child on wakes its behaviours, which may add or destroy
  // children here. Memory of a destroyed child lasts to the end of the frame.
  const std::vector<engine::Transform*> children = transform().children();
  for (engine::Transform* child : children)
    if (!child->gameObject().IsDestroyed()) child->gameObject().SetActive(near);
}

}  // namespace Dravent
