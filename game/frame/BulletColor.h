#pragma once
// A colour of the game: what it paints, and the id by which bullets, shields and turrets match.
#include <memory>
#include <string>

#include "engine/math/Color.h"

namespace Dravent {

struct BulletColor {
  engine::Color color;  // painted on turrets, bullets, shields, lines and effects
  int id = 0;           // identity: two things match when their ids are equal
  std::string shieldFX;  // template file of the effect spawned where a shield returns a bullet
};

using BulletColorRef = std::shared_ptr<const BulletColor>;

}  // namespace Dravent
