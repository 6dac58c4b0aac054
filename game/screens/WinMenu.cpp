#include "game/screens/WinMenu.h"

#include "game/frame/Services.h"

namespace Dravent {

void WinMenu::ContinueButton() {
  Services::SaveScene();
  Services::LoadScene();
}

void WinMenu::RestartButton() { Services::LoadScene(); }

}  // namespace Dravent
