#pragma once
// The settings screen, opened over the start screen or the pause screen: one switch a row for
// sound effects, music, colour symbols and quick turning, each written to the data folder as it
// is switched.
#include "game/screens/UIController.h"

namespace engine {
class Text;
}

namespace Dravent {

class SettingsMenu : public engine::ComponentT<SettingsMenu, UIController> {
 public:
  engine::Handle<engine::Text> effectsLabel;  // "SOUND EFFECTS: ON"
  engine::Handle<engine::Text> musicLabel;    // "MUSIC: ON"
  engine::Handle<engine::Text> symbolsLabel;  // "COLOUR SYMBOLS: OFF"
  engine::Handle<engine::Text> turnLabel;     // "QUICK TURNING: OFF"; may be unset

  // Button handlers. Open and Close show and hide at once: over the pause screen no fade runs.
  void Open();
  void Close();
  void ToggleEffects();
  void ToggleMusic();
  void ToggleSymbols();
  void ToggleQuickTurn();

  // Writes the stored switches into the labels.
  void Refresh();

  void Start() override;
};

}  // namespace Dravent
