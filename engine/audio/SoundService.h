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
  // Chooses the music loop (0 to kMusicTracks - 1; others wrap): the one playing fades out and
  // the new one starts from its beginning. An output without music ignores it.
  virtual void SetMusicTrack(int track) { (void)track; }
  // Turns the music down under a pause or an outcome screen, or back up; it glides, and the
  // music keeps its place.
  virtual void SetMusicDucked(bool ducked) { (void)ducked; }
};

}  // namespace engine
