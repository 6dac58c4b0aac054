#include "game/scenery/SinScale.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Dravent {

void SinScale::Start() { _currentPos = transform().localScale(); }

void SinScale::Update() {
  // The swing is centred on the rest scale plus the bias, with the full direction as amplitude.
  const float s = std::sin(t + offset);
  transform().SetLocalScale(_currentPos + direction * min + direction * s);
  t += speed * engine::Time::deltaTime;
}

}  // namespace Dravent
