#pragma once
// The player's settings by name, as the game reads them. They are kept in the data folder's
// settings file (engine/save/Settings.h), apart from the stored progress.
#include <string>

namespace Dravent {

struct PlayerSettings {
  // Sound effects and music: on by default.
  static bool effects();
  static bool music();
  // A shape on each colour, for players who cannot tell some colours apart: off by default.
  static bool symbols();
  // Whether the first-play hint has been followed (a drag after it was shown).
  static bool hintSeen();

  static void SetEffects(bool on);
  static void SetMusic(bool on);
  static void SetSymbols(bool on);
  static void SetHintSeen(bool seen);
  // Hands the stored switches to the sound service and the colour symbols (a level starts).
  static void ApplyStored();
  // Colour symbols shown for this run whatever is stored (--colour-symbols); nothing is written.
  static void ShowSymbolsThisRun();

  // "ON" or "OFF", as the settings screen writes a switch.
  static std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

 private:
  static inline bool symbolsThisRun_ = false;
};

}  // namespace Dravent
