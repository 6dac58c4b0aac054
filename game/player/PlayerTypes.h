#pragma once
// Scene-file names of the runner, its shield ring and the touch input, and their fields.
namespace Dravent {

// Registers PlayerController, Shield, PlayerShields, Player and SpineRotate with the type registry (may run more than once).
void RegisterPlayerTypes();

}  // namespace Dravent
