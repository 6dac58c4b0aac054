#pragma once
// Scene-file names of the turrets, bullets and their helpers, and their fields.
namespace Dravent {

// Registers the turrets, bullets, catchers, aim lines and their effects with the type registry (may run more than once).
void RegisterTurretTypes();

}  // namespace Dravent
