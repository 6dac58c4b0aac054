#pragma once
// Registration of the game's behaviours and asset kinds with the type registry, so scene files,
// buttons and animation events can name them. Each game folder registers its own types through
// its own …Types.h; this one registers the frame's assets and scene wiring and calls them all.

namespace Dravent {

// Registers every game type (frame, screens and every subsystem folder). Safe to call again.
void RegisterGameTypes();

}  // namespace Dravent
