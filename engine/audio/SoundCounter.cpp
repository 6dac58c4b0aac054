/*
 * Counts effects and remembers the sound switches, storing each setting before forwarding it, so
 * that the state is complete with no output attached and SetOutput can replay it into one that
 * arrives later.
 */
#include "engine/audio/SoundCounter.h"

namespace engine {

void SoundCounter::Play(SoundId id) {
  if (!effects_) return;
  counts_[static_cast<std::size_t>(id)] += 1;
  if (output_) output_->Play(id);
}

void SoundCounter::SetEffectsEnabled(bool on) {
  effects_ = on;
  if (output_) output_->SetEffectsEnabled(on);
}

void SoundCounter::SetMusicEnabled(bool on) {
  music_ = on;
  if (output_) output_->SetMusicEnabled(on);
}

void SoundCounter::SetMusicTrack(int track) {
  track_ = track;
  if (output_) output_->SetMusicTrack(track);
}

void SoundCounter::SetMusicDucked(bool ducked) {
  ducked_ = ducked;
  if (output_) output_->SetMusicDucked(ducked);
}

void SoundCounter::SetOutput(std::shared_ptr<SoundService> output) {
  output_ = std::move(output);
  if (!output_) return;
  // Earlier plays are not replayed, only settings; a Mixer that has not mixed yet holds them from
  // its first sample, without a ramp.
  output_->SetEffectsEnabled(effects_);
  output_->SetMusicEnabled(music_);
  output_->SetMusicTrack(track_);
  output_->SetMusicDucked(ducked_);
}

}  // namespace engine
