#pragma once
// What the game calls to make a sound. A window plays it through the mixer; headless runs and
// tests count it (SoundCounter); a browser build will hand it to its own audio.
#include "engine/audio/SoundId.h"

namespace engine {

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Plays one effect from its start; does nothing while effects are switched off.
  virtual void Play(SoundId id) = 0;
  // Switches all effects on or off; playing effects fade out within a few milliseconds.
  virtual void SetEffectsEnabled(bool on) = 0;
  // Switches the music loop on or off; it fades rather than cuts.
  virtual void SetMusicEnabled(bool on) = 0;
};

}  // namespace engine
