#pragma once
// Scene-file names of the camera helpers and scenery behaviours, and their fields.
namespace Dravent {

// Registers the camera helpers, movers, scalers and the bird flocks with the type registry (may run more than once).
void RegisterSceneryTypes();

}  // namespace Dravent
