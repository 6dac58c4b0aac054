#include "game/screens/PlayMenu.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/frame/Services.h"

namespace Dravent {

void PlayMenu::Update() {
  if (currentPoints != Services::points) UpdatePoints();
}

void PlayMenu::UpdatePoints() {
  currentPoints = Services::points;
  progress->text = std::to_string(currentPoints);
}

void PlayMenu::ShowRedScreen() { redSreen->Show(false, 2); }

}  // namespace Dravent
