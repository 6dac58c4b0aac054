#pragma once
// A colour of the game: what it paints, and the id by which bullets, shields and turrets match.
#include <memory>
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "game/frame/ColourSymbols.h"

namespace Dravent {

struct BulletColor {
  engine::Color color;  // painted on turrets, bullets, shields, lines and effects
  int id = 0;           // identity: two things match when their ids are equal
  // The effect copied where a shield of this colour returns a bullet: a template file in the
  // colour's file, resolved when the scene loads; empty for none. The copy removes itself.
  engine::Handle<engine::GameObject> shieldFX;
  // The shape shown with the colour when colour symbols are on, written by name ("star"); a
  // file without one shows no symbol.
  ColourSymbol symbol = ColourSymbol::None;
};

using BulletColorRef = std::shared_ptr<const BulletColor>;

}  // namespace Dravent
