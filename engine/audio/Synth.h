#pragma once
// The synthesiser: every sound of the game is made at start-up from a few numbers, so the game
// ships no sample files. A sound is a sum of layers; each layer is one oscillator (sine,
// triangle, square, saw or noise) whose pitch sweeps exponentially from startHz to endHz over
// the layer, shaped by a linear attack and a cubic decay that reaches silence exactly at the
// layer's end (so nothing clicks), optionally low-passed (noise bursts). The sum is scaled so
// that its peak is the recipe's level, which is the sound's loudness in the mix.
//
// The output is deterministic: noise comes from a generator of the synth's own, never from the
// game's seeded random source, which a synthesis must not advance.
#include <array>
#include <vector>

#include "engine/audio/SoundId.h"

namespace engine {

enum class Wave : unsigned char { Sine, Triangle, Square, Saw, Noise };

struct SynthLayer {
  Wave wave = Wave::Sine;
  float startHz = 440, endHz = 440;  // pitch at the layer's start and end (noise: ignored)
  float delay = 0;                   // seconds from the sound's start to the layer's start
  float attack = 0.004f;             // seconds of linear rise
  float decay = 0.2f;                // seconds from the peak to silence
  float gain = 1;                    // relative to the other layers
  float lowpassHz = 0;               // one-pole low-pass cut-off; 0 leaves the layer bright
};

struct SynthRecipe {
  std::vector<SynthLayer> layers;
  float level = 0.7f;  // peak of the finished sound, in (0, 1]
};

// The recipe of each effect (tuned by ear; per-sound loudness is its level).
const SynthRecipe& RecipeOf(SoundId id);

// Renders a recipe at the sample rate: mono samples, peak equal to the recipe's level.
std::vector<float> Synthesize(const SynthRecipe& recipe, int sampleRate);

// The music: loops of a few quiet bars each, in keys and tempos of their own, that loop without
// a seam. Notes that ring past the end are folded back onto the start, so the last sample runs
// into the first as in a performance played on and on. Peak 0.5; MusicLoopSeconds(track) long.
inline constexpr int kMusicTracks = 3;
std::vector<float> SynthesizeMusicLoop(int sampleRate, int track = 0);
float MusicLoopSeconds(int track = 0);

// Every effect and the music, made once.
struct SoundBank {
  // Samples per second of every buffer.
  int sampleRate = 0;
  std::array<std::vector<float>, kSoundCount> effects;
  // Per effect, the loudest sample of each block of kEnvelopeBlock samples: how loud a voice
  // still is at a given position, for choosing which voice to drop.
  std::array<std::vector<float>, kSoundCount> envelopes;
  std::array<std::vector<float>, kMusicTracks> music;  // the loops, by track

  static constexpr int kEnvelopeBlock = 256;

  // Synthesises the whole bank: well under a second of one desktop core, once, as the window opens.
  static SoundBank Make(int sampleRate);
  const std::vector<float>& effect(SoundId id) const { return effects[static_cast<std::size_t>(id)]; }
};

}  // namespace engine
