#pragma once
// Registration of the game's behaviours and asset kinds with the type registry, so scene files,
// buttons and animation events can name them. Each subsystem folder registers its own types in
// one function; RegisterGameTypes calls them all.

namespace Dravent {

// Registers every game type (frame, screens and every subsystem below). Safe to call again.
void RegisterGameTypes();

// game/player: PlayerController, PlayerShields, Shield, Player, SpineRotate.
void RegisterPlayerTypes();
// game/scenery: camera follow helpers and scenery behaviours.
void RegisterSceneryTypes();

}  // namespace Dravent
