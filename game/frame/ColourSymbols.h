#pragma once
// Colour symbols: each colour may also carry a shape (chosen in its colour file), drawn light on
// dark over the shields, the turrets and the bullets, so that a player who cannot tell the
// colours apart can still match them.
//
// The shapes are child objects with renderers only: no collider and no behaviour, so showing
// them changes nothing that the physics or the game logic sees. Shields and turrets get theirs
// when the scene loads, whatever the setting, and the setting only switches them on and off;
// a bullet gets one when it is fired while the setting is on.
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Dravent {

enum class ColourSymbol { None, Circle, Triangle, Square, Diamond, Star, Cross, Ring };

// The name a colour file uses ("circle", "triangle", ...); "" for None.
std::string_view ColourSymbolName(ColourSymbol symbol);
// The symbol a colour file names, or nothing for a name that is not one of them.
std::optional<ColourSymbol> ColourSymbolByName(std::string_view name);
// Every name a colour file may use, comma-separated, for messages.
std::string ColourSymbolNames();

// Shows or hides every colour symbol of the running scene at once; symbols made later follow.
// The game starts with symbols off; the settings call this at start-up and when the player
// changes it.
void SetColourSymbols(bool on);
// Whether colour symbols are shown.
bool ColourSymbolsOn();

// How the light shape is set off from what it sits on.
enum class SymbolBacking {
  Disc,     // on a dark disc: for broad painted faces (shields, turret plates)
  Outline,  // with a dark rim of its own shape, leaving the colour around it: for small bullets
};

// Adds `symbol` as a new last child of `parent` named "Symbol", centred at `localPosition`,
// facing the parent's -z turned by `localRotation`, `size` world units across whatever the
// parent's scale (undone along the parent's own axes, so on a box scaled unevenly turn the sign
// by half turns only), active as the setting is. Returns the new object, or nullptr for None or
// for a parent scaled to nothing.
engine::GameObject* AddColourSymbol(engine::Transform& parent, ColourSymbol symbol, engine::Vec3 localPosition,
                                    engine::Quat localRotation, float size, SymbolBacking backing);

}  // namespace Dravent
