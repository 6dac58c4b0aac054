/*
 * Flips the stored switches and shows their state. Each toggle writes the opposite of the value it
 * reads from PlayerSettings, then calls Refresh, which rewrites the labels from the stored values,
 * so the menu keeps no copy that could drift.
 */
#include "game/screens/SettingsMenu.h"

#include "engine/ui/Text.h"
#include "game/screens/PlayerSettings.h"

namespace Dravent {

void SettingsMenu::Start() { Refresh(); }

void SettingsMenu::Open() {
  // Refreshing before showing keeps a switch changed since Start from appearing with its old
  // state.
  Refresh();
  Show(true, 0);
}

void SettingsMenu::Close() { Show(false, 0); }

void SettingsMenu::ToggleEffects() {
  PlayerSettings::SetEffects(!PlayerSettings::effects());
  Refresh();
}

void SettingsMenu::ToggleMusic() {
  PlayerSettings::SetMusic(!PlayerSettings::music());
  Refresh();
}

void SettingsMenu::ToggleSymbols() {
  PlayerSettings::SetSymbols(!PlayerSettings::symbols());
  Refresh();
}

void SettingsMenu::ToggleQuickTurn() {
  PlayerSettings::SetQuickTurn(!PlayerSettings::quickTurn());
  Refresh();
}

void SettingsMenu::Refresh() {
  if (effectsLabel) effectsLabel->text = "SOUND EFFECTS: " + PlayerSettings::OnOff(PlayerSettings::effects());
  if (musicLabel) musicLabel->text = "MUSIC: " + PlayerSettings::OnOff(PlayerSettings::music());
  if (symbolsLabel) symbolsLabel->text = "COLOUR SYMBOLS: " + PlayerSettings::OnOff(PlayerSettings::symbols());
  if (turnLabel) turnLabel->text = "QUICK TURNING: " + PlayerSettings::OnOff(PlayerSettings::quickTurn());
}

}  // namespace Dravent
