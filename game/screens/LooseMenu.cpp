#include "game/screens/LooseMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/save/Prefs.h"
#include "engine/ui/Text.h"
#include "game/frame/Services.h"
#include "game/screens/WinMenu.h"

namespace Dravent {

void LooseMenu::ShowResult(float courseFraction) {
  if (runPoints) runPoints->text = "POINTS " + std::to_string(RunPoints());
  // Rounded down, so that a run that fell at the line never reads as all of it.
  const int percent = std::clamp(static_cast<int>(std::floor(courseFraction * 100.0f)), 0, 100);
  if (progress) progress->text = std::to_string(percent) + "% OF THE COURSE";
  const std::string key = RunBestKey();
  if (bestPoints) bestPoints->text = engine::Prefs::HasKey(key) ? "BEST " + std::to_string(engine::Prefs::GetInt(key, 0)) : "";
}

void LooseMenu::RestartButton() { Services::LoadScene(); }

}  // namespace Dravent
