#pragma once
// The counting sink: counts every effect that would have played, and passes it on to an output
// when one is attached (the mixer's device in a window). Headless runs and tests attach none, so
// they play nothing and still know what the player would have heard.
#include <array>
#include <memory>

#include "engine/audio/SoundService.h"

namespace engine {

class SoundCounter : public SoundService {
 public:
  // Counts the effect (unless effects are off) and forwards it to the output.
  void Play(SoundId id) override;
  // Effects switched off are neither counted nor played.
  void SetEffectsEnabled(bool on) override;
  void SetMusicEnabled(bool on) override;
  void SetMusicTrack(int track) override;
  void SetMusicDucked(bool ducked) override;

  // Where plays go on to; null plays nothing. The counter's switches are applied to a new output.
  void SetOutput(std::shared_ptr<SoundService> output);
  // Counts back to zero (a level scene starts); the switches and the output stay.
  void Reset() { counts_ = {}; }

  // Plays of one effect since the last Reset.
  int count(SoundId id) const { return counts_[static_cast<std::size_t>(id)]; }
  bool effectsEnabled() const { return effects_; }
  bool musicEnabled() const { return music_; }
  int musicTrack() const { return track_; }
  bool musicDucked() const { return ducked_; }

 private:
  std::array<int, kSoundCount> counts_{};
  bool effects_ = true;
  bool music_ = true;
  int track_ = 0;
  bool ducked_ = false;
  std::shared_ptr<SoundService> output_;
};

}  // namespace engine
