#pragma once
// The mixer: plays the bank's effects and its music loop into a float buffer. It knows nothing
// of devices (the platform's AudioSdl.cpp feeds one from it; a browser build can feed Web Audio), and it is not
// thread-safe: the output that calls Mix on an audio thread locks around every call.
//
// Each Mix block:
//   1. every voice adds its effect from its position, times its gain; a voice that reaches the
//      end of its effect frees its slot;
//   2. the music loop adds from its position, wrapping at the loop's end;
//   3. the effects and the music each follow their switch with a short ramp (no click); the
//      music glides to a lower level while ducked, and a change of loop ramps the old one down,
//      then starts the new one from its beginning;
//   4. a limiter with an instant attack and a slow release scales the sum down to kCeiling, so
//      the output stays in [-kCeiling, kCeiling] without the crackle of hard clipping.
//
// Voices: at most voiceLimit play at once. A Play of an effect that has a voice not yet started
// (a burst of shots within one block, which is shorter than a frame) joins that voice, a little
// louder, instead of taking a slot. When every slot is taken, the voice that is quietest at its
// current position (the oldest among equals) fades out over kStealFade samples and the new
// effect starts in its slot: a cut would click.
#include <cstdint>
#include <vector>

#include "engine/audio/SoundService.h"
#include "engine/audio/Synth.h"

namespace engine {

class Mixer : public SoundService {
 public:
  static constexpr int kDefaultVoiceLimit = 16;
  static constexpr float kCeiling = 0.95f;     // the limiter's output never goes past this
  static constexpr int kStealFade = 96;        // samples (2 ms at 48 kHz) over which a dropped voice fades
  static constexpr float kMergeStep = 0.25f;   // gain a joined Play adds to its voice ...
  static constexpr float kMergeMax = 1.75f;    // ... up to this
  static constexpr float kMusicGain = 0.35f;   // the music sits under the effects
  static constexpr float kDuckedLevel = 0.3f;  // of the music's level while ducked

  // The bank must outlive the mixer.
  explicit Mixer(const SoundBank& bank, int voiceLimit = kDefaultVoiceLimit);

  // Starts the effect at the next Mix block (or joins a voice of it that has not started).
  void Play(SoundId id) override;
  void SetEffectsEnabled(bool on) override;
  void SetMusicEnabled(bool on) override;
  void SetMusicTrack(int track) override;
  void SetMusicDucked(bool ducked) override;

  // Fills `frames` mono samples at the bank's sample rate.
  void Mix(float* out, int frames);

  // Voices holding a slot (playing, or fading to make room).
  int activeVoices() const;
  // Voices of one effect holding a slot.
  int voicesOf(SoundId id) const;
  int voiceLimit() const { return static_cast<int>(voices_.size()); }
  // Plays refused since the start: every slot was already giving way to another effect.
  int dropped() const { return dropped_; }
  int sampleRate() const { return bank_.sampleRate; }
  // The loop playing (or about to, once the one before has faded out).
  int musicTrack() const { return nextTrack_; }

 private:
  struct Voice {
    bool used = false;
    SoundId id{};
    std::size_t position = 0;
    float gain = 1;
    uint64_t order = 0;  // when it started; smaller is older
    int fadeLeft = -1;   // samples left of a steal fade; -1 when not fading
    // The effect that takes the slot when the fade ends.
    bool hasNext = false;
    SoundId nextId{};
    float nextGain = 1;
  };

  float Loudness(const Voice& v) const;
  void Start(Voice& v, SoundId id, float gain);

  const SoundBank& bank_;
  std::vector<Voice> voices_;
  uint64_t started_ = 0;
  int dropped_ = 0;
  std::size_t musicPosition_ = 0;
  int track_ = 0, nextTrack_ = 0;  // the loop playing, and the one asked for
  bool ducked_ = false;
  bool effectsOn_ = true, musicOn_ = true;
  bool mixing_ = false;  // a block has been mixed
  float effectsLevel_ = 1, musicLevel_ = 1;  // ramp towards 1 or 0 after their switches
  float duckLevel_ = 1;                      // glides towards kDuckedLevel or 1
  float limiterPeak_ = 0;                    // the limiter's decaying peak follower
  float rampStep_ = 0, releaseFactor_ = 0, duckStep_ = 0;
};

}  // namespace engine
