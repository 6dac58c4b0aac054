#pragma once
// Registration of the game's behaviours and asset kinds with the type registry, so scene files,
// buttons and animation events can name them. Each subsystem folder registers its own types in
// one function; RegisterGameTypes calls them all.

namespace Dravent {

// Registers every game type (frame, screens and every subsystem below). Safe to call again.
void RegisterGameTypes();

// game/screens: the pause, settings and first-play hint screens.
void RegisterScreenComforts();
// game/player: PlayerController, PlayerShields, Shield, Player, SpineRotate.
void RegisterPlayerTypes();
// game/turrets: turrets, bullets, catchers, aim lines and their effects.
void RegisterTurretTypes();
// game/walls: walls, staged walls and their pieces.
void RegisterWallTypes();
// game/scenery: camera follow helpers and scenery behaviours.
void RegisterSceneryTypes();
// game/outcome: the finish zone and the bonus game's throw relay.
void RegisterOutcomeTypes();

}  // namespace Dravent
