#pragma once
// Scene-file names of the screen panels, their fields and the operations their buttons call.
namespace Dravent {

// Registers UIController and the menus with the type registry (may run more than once).
void RegisterScreenTypes();
// The pause, settings and first-play hint screens (called by RegisterScreenTypes).
void RegisterScreenComforts();

}  // namespace Dravent
