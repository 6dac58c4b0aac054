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
  // Quick turning: a drag turns the ring twice as far, so one step of a three-shield ring takes
  // a third of the screen's width instead of two thirds. On by default: at the standard turn a
  // newcomer's first step of the ring takes most of the screen's width.
  static bool quickTurn();
  // How far a drag turns the ring against the standard: 2 with quick turning, else 1. Set as a
  // level starts and as the switch changes.
  static float turnScale() { return turnScale_; }

  static void SetEffects(bool on);
  static void SetMusic(bool on);
  static void SetSymbols(bool on);
  static void SetHintSeen(bool seen);
  static void SetQuickTurn(bool on);
  // Hands the stored switches to the sound service and the colour symbols (a level starts).
  static void ApplyStored();
  // Colour symbols shown for this run whatever is stored (--colour-symbols); nothing is written.
  static void ShowSymbolsThisRun();

  // "ON" or "OFF", as the settings screen writes a switch.
  static std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

 private:
  static inline bool symbolsThisRun_ = false;
  static inline float turnScale_ = 1;  // standard until a level starts and reads the stored switch
};

}  // namespace Dravent
