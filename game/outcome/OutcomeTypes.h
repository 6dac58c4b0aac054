#pragma once
// Scene-file names of the finish zone and the bonus game's event relay, and their fields.
namespace Dravent {

// Registers WinColliderCheck and DropShield with the type registry (may run more than once).
void RegisterOutcomeTypes();

}  // namespace Dravent
