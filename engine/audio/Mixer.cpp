#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kRampSeconds = 0.005f;     // a switch takes this long to reach silence or full level
constexpr float kReleaseSeconds = 0.15f;   // the limiter gives back 1/e of its reduction in this time
constexpr float kDuckSeconds = 0.4f;       // the music's glide between full and ducked

int WrapTrack(int track) { return ((track % kMusicTracks) + kMusicTracks) % kMusicTracks; }
}  // namespace

Mixer::Mixer(const SoundBank& bank, int voiceLimit) : bank_(bank), voices_(static_cast<std::size_t>(std::max(voiceLimit, 1))) {
  const float sr = static_cast<float>(std::max(bank.sampleRate, 1));
  rampStep_ = 1.0f / (kRampSeconds * sr);
  releaseFactor_ = std::exp(-1.0f / (kReleaseSeconds * sr));
  duckStep_ = (1.0f - kDuckedLevel) / (kDuckSeconds * sr);
}

void Mixer::Start(Voice& v, SoundId id, float gain) {
  v = Voice{};
  v.used = true;
  v.id = id;
  v.gain = gain;
  v.order = started_++;
}

float Mixer::Loudness(const Voice& v) const {
  const std::vector<float>& env = bank_.envelopes[static_cast<std::size_t>(v.id)];
  const std::size_t block = v.position / SoundBank::kEnvelopeBlock;
  return block < env.size() ? v.gain * env[block] : 0.0f;
}

void Mixer::Play(SoundId id) {
  if (!effectsOn_) return;
  // 1. Join a voice of the same effect that has not started yet.
  for (Voice& v : voices_) {
    if (v.used && v.fadeLeft < 0 && v.id == id && v.position == 0) {
      v.gain = std::min(v.gain + kMergeStep, kMergeMax);
      return;
    }
    if (v.used && v.hasNext && v.nextId == id) {
      v.nextGain = std::min(v.nextGain + kMergeStep, kMergeMax);
      return;
    }
  }
  // 2. A free slot.
  for (Voice& v : voices_)
    if (!v.used) {
      Start(v, id, 1);
      return;
    }
  // 3. The quietest voice that is not already making room gives way; the oldest among equals.
  Voice* victim = nullptr;
  for (Voice& v : voices_) {
    if (v.fadeLeft >= 0) continue;
    if (!victim || Loudness(v) < Loudness(*victim) || (Loudness(v) == Loudness(*victim) && v.order < victim->order))
      victim = &v;
  }
  if (!victim) {
    dropped_ += 1;
    return;
  }
  victim->fadeLeft = kStealFade;
  victim->hasNext = true;
  victim->nextId = id;
  victim->nextGain = 1;
}

void Mixer::SetEffectsEnabled(bool on) { effectsOn_ = on; }

void Mixer::SetMusicEnabled(bool on) { musicOn_ = on; }

void Mixer::SetMusicTrack(int track) {
  nextTrack_ = WrapTrack(track);
  // Before the first block there is nothing to fade out.
  if (!mixing_) {
    track_ = nextTrack_;
    musicPosition_ = 0;
  }
}

void Mixer::SetMusicDucked(bool ducked) { ducked_ = ducked; }

void Mixer::Mix(float* out, int frames) {
  // Switches set before the first block hold from its first sample: a mixer made with the
  // music off does not start with a few milliseconds of it.
  if (!mixing_) {
    mixing_ = true;
    effectsLevel_ = effectsOn_ ? 1.0f : 0.0f;
    musicLevel_ = musicOn_ ? 1.0f : 0.0f;
    duckLevel_ = ducked_ ? kDuckedLevel : 1.0f;
  }
  for (int i = 0; i < frames; ++i) {
    // 3. The switches' ramps; effects that have faded out entirely are let go.
    effectsLevel_ = effectsOn_ ? std::min(effectsLevel_ + rampStep_, 1.0f) : std::max(effectsLevel_ - rampStep_, 0.0f);
    // The music: silent while off or while the old loop makes way for a new one; its ducking
    // glides apart from that, slower than a switch.
    const bool musicWanted = musicOn_ && track_ == nextTrack_;
    musicLevel_ = musicWanted ? std::min(musicLevel_ + rampStep_, 1.0f) : std::max(musicLevel_ - rampStep_, 0.0f);
    duckLevel_ = ducked_ ? std::max(duckLevel_ - duckStep_, kDuckedLevel) : std::min(duckLevel_ + duckStep_, 1.0f);
    if (musicLevel_ == 0 && track_ != nextTrack_) {
      track_ = nextTrack_;
      musicPosition_ = 0;
    }
    if (effectsLevel_ == 0)
      for (Voice& v : voices_) v.used = false;

    // 1. Voices.
    float effects = 0;
    for (Voice& v : voices_) {
      if (!v.used) continue;
      const std::vector<float>& s = bank_.effects[static_cast<std::size_t>(v.id)];
      float fade = 1;
      if (v.fadeLeft >= 0) fade = static_cast<float>(v.fadeLeft) / static_cast<float>(kStealFade);
      if (v.position < s.size()) effects += s[v.position] * v.gain * fade;
      v.position += 1;
      if (v.fadeLeft >= 0 && --v.fadeLeft < 0) {
        if (v.hasNext) Start(v, v.nextId, v.nextGain);
        else v.used = false;
      } else if (v.position >= s.size() && v.fadeLeft < 0) {
        if (v.hasNext) Start(v, v.nextId, v.nextGain);
        else v.used = false;
      }
    }

    // 2. Music, which runs on only while it can be heard.
    float tune = 0;
    const std::vector<float>& music = bank_.music[static_cast<std::size_t>(track_)];
    if (musicLevel_ > 0 && !music.empty()) {
      tune = music[musicPosition_] * kMusicGain * musicLevel_ * duckLevel_;
      musicPosition_ = (musicPosition_ + 1) % music.size();
    }

    // 4. The limiter.
    const float x = effects * effectsLevel_ + tune;
    limiterPeak_ = std::max(std::fabs(x), limiterPeak_ * releaseFactor_);
    const float gain = limiterPeak_ > kCeiling ? kCeiling / limiterPeak_ : 1.0f;
    // Equal to the ceiling at most; the clamp only catches the last bit of rounding.
    out[i] = std::clamp(x * gain, -kCeiling, kCeiling);
  }
}

int Mixer::activeVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.used ? 1 : 0;
  return n;
}

int Mixer::voicesOf(SoundId id) const {
  int n = 0;
  for (const Voice& v : voices_) n += v.used && v.id == id ? 1 : 0;
  return n;
}

}  // namespace engine
