/*
 * Hands the lose screen's restart press to Services, which loads the scene.
 */
#include "game/screens/LooseMenu.h"

#include "game/frame/Services.h"

namespace Dravent {

void LooseMenu::RestartButton() { Services::LoadScene(); }

}  // namespace Dravent
