#pragma once
// Scene-file names of the walls and their pieces, and their fields.
namespace Dravent {

// Registers the walls, staged walls, their pieces and the switchers with the type registry (may run more than once).
void RegisterWallTypes();

}  // namespace Dravent
