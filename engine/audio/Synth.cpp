#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// xorshift32: the synth's own noise, the same on every machine and every start.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

float Oscillate(Wave wave, float phase, Noise& noise) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 1.0f - 4.0f * std::fabs(phase - 0.5f);
    // Rounded rather than ideal edges: an ideal square or saw at these pitches aliases audibly.
    case Wave::Square: return std::tanh(4.0f * std::sin(kTwoPi * phase)) / std::tanh(4.0f);
    case Wave::Saw: return 2.0f * phase - 1.0f;
    case Wave::Noise: return noise.Next();
  }
  return 0;
}

float Envelope(const SynthLayer& layer, float t) {
  if (t < layer.attack) return t / layer.attack;
  const float u = std::min((t - layer.attack) / layer.decay, 1.0f);
  const float rest = 1.0f - u;
  return rest * rest * rest;
}

int LengthOf(const SynthLayer& layer, int sampleRate) {
  return static_cast<int>(std::ceil((layer.delay + layer.attack + layer.decay) * static_cast<float>(sampleRate)));
}

// Adds one layer into out from sample `at`, growing out as needed.
void AddLayer(const SynthLayer& layer, int sampleRate, std::size_t at, std::vector<float>& out, Noise& noise) {
  const float sr = static_cast<float>(sampleRate);
  const int n = static_cast<int>(std::ceil((layer.attack + layer.decay) * sr));
  if (out.size() < at + n) out.resize(at + n, 0.0f);
  const float length = layer.attack + layer.decay;
  // Noise layers carry no pitch; a zero pitch must not become a 0 / 0 sweep.
  const float ratio = layer.startHz > 0 && layer.endHz > 0 ? layer.endHz / layer.startHz : 1.0f;
  const float lowpass = layer.lowpassHz > 0 ? 1.0f - std::exp(-kTwoPi * layer.lowpassHz / sr) : 1.0f;
  // The sweep as a step per sample: a pow per sample costs most of the synthesis.
  const double step = std::pow(static_cast<double>(ratio), 1.0 / (static_cast<double>(length) * sr));
  double hz = layer.startHz;
  float phase = 0, filtered = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / sr;
    const float raw = Oscillate(layer.wave, phase, noise);
    filtered += lowpass * (raw - filtered);
    out[at + i] += layer.gain * Envelope(layer, t) * filtered;
    phase += static_cast<float>(hz / sr);
    phase -= std::floor(phase);
    hz *= step;
  }
}

void ScalePeakTo(std::vector<float>& samples, float level) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  if (peak <= 0) return;
  const float k = level / peak;
  for (float& s : samples) s *= k;
}

SynthLayer Tone(Wave wave, float startHz, float endHz, float delay, float attack, float decay, float gain,
                float lowpassHz = 0) {
  return SynthLayer{wave, startHz, endHz, delay, attack, decay, gain, lowpassHz};
}

// Short ones for what happens often (shots, returns, pieces), longer and lower for what breaks;
// the finish, win and loss are little tunes. Shots are the quietest: a burst fires many.
std::array<SynthRecipe, kSoundCount> MakeRecipes() {
  std::array<SynthRecipe, kSoundCount> r;
  auto at = [&](SoundId id) -> SynthRecipe& { return r[static_cast<std::size_t>(id)]; };
  at(SoundId::Shot) = {{Tone(Wave::Square, 900, 260, 0, 0.002f, 0.11f, 0.6f),
                        Tone(Wave::Noise, 0, 0, 0, 0.001f, 0.05f, 0.5f, 3500)},
                       0.35f};
  at(SoundId::Return) = {{Tone(Wave::Sine, 1320, 1760, 0, 0.003f, 0.22f, 1.0f),
                          Tone(Wave::Triangle, 2640, 3520, 0, 0.002f, 0.12f, 0.35f)},
                         0.5f};
  at(SoundId::HitRunner) = {{Tone(Wave::Sine, 190, 55, 0, 0.003f, 0.28f, 1.0f),
                             Tone(Wave::Noise, 0, 0, 0, 0.002f, 0.16f, 0.6f, 900)},
                            0.8f};
  at(SoundId::PieceBreak) = {{Tone(Wave::Noise, 0, 0, 0, 0.002f, 0.16f, 1.0f, 2600),
                              Tone(Wave::Square, 320, 140, 0, 0.002f, 0.07f, 0.3f)},
                             0.45f};
  at(SoundId::TurretBroken) = {{Tone(Wave::Noise, 0, 0, 0, 0.003f, 0.5f, 1.0f, 1300),
                                Tone(Wave::Saw, 220, 45, 0, 0.003f, 0.42f, 0.5f, 1800),
                                Tone(Wave::Sine, 80, 40, 0.02f, 0.01f, 0.4f, 0.6f)},
                               0.75f};
  at(SoundId::WallBroken) = {{Tone(Wave::Noise, 0, 0, 0, 0.004f, 0.8f, 1.0f, 700),
                              Tone(Wave::Sine, 95, 38, 0, 0.005f, 0.65f, 0.8f),
                              Tone(Wave::Noise, 0, 0, 0.12f, 0.01f, 0.5f, 0.4f, 2200)},
                             0.8f};
  at(SoundId::Finish) = {{Tone(Wave::Triangle, 659.3f, 659.3f, 0.00f, 0.004f, 0.30f, 1.0f),
                          Tone(Wave::Triangle, 880.0f, 880.0f, 0.08f, 0.004f, 0.30f, 1.0f),
                          Tone(Wave::Triangle, 1108.7f, 1108.7f, 0.16f, 0.004f, 0.45f, 1.0f)},
                         0.55f};
  at(SoundId::Throw) = {{Tone(Wave::Noise, 0, 0, 0, 0.07f, 0.2f, 1.0f, 1500),
                         Tone(Wave::Sine, 300, 900, 0, 0.05f, 0.2f, 0.35f)},
                        0.45f};
  at(SoundId::Win) = {{Tone(Wave::Square, 523.3f, 523.3f, 0.00f, 0.004f, 0.16f, 0.7f, 4000),
                       Tone(Wave::Square, 659.3f, 659.3f, 0.12f, 0.004f, 0.16f, 0.7f, 4000),
                       Tone(Wave::Square, 784.0f, 784.0f, 0.24f, 0.004f, 0.16f, 0.7f, 4000),
                       Tone(Wave::Square, 1046.5f, 1046.5f, 0.36f, 0.004f, 0.7f, 0.8f, 4000),
                       Tone(Wave::Triangle, 523.3f, 523.3f, 0.36f, 0.01f, 0.7f, 0.6f)},
                      0.65f};
  at(SoundId::Loss) = {{Tone(Wave::Triangle, 392.0f, 392.0f, 0.00f, 0.006f, 0.22f, 1.0f),
                        Tone(Wave::Triangle, 329.6f, 329.6f, 0.20f, 0.006f, 0.22f, 1.0f),
                        Tone(Wave::Triangle, 261.6f, 196.0f, 0.40f, 0.006f, 0.8f, 1.0f),
                        Tone(Wave::Saw, 130.8f, 98.0f, 0.40f, 0.01f, 0.8f, 0.3f, 900)},
                       0.65f};
  // A click: light and short, so that a screen answers the finger without a tune.
  at(SoundId::Button) = {{Tone(Wave::Sine, 1400, 900, 0, 0.002f, 0.06f, 1.0f),
                          Tone(Wave::Noise, 0, 0, 0, 0.001f, 0.02f, 0.3f, 5000)},
                         0.35f};
  // A target taken: a crack of its pieces and a rising chime, brighter than a wall's break.
  at(SoundId::BonusTarget) = {{Tone(Wave::Noise, 0, 0, 0, 0.002f, 0.25f, 0.8f, 2400),
                               Tone(Wave::Triangle, 784.0f, 784.0f, 0.02f, 0.004f, 0.25f, 0.9f),
                               Tone(Wave::Triangle, 1174.7f, 1174.7f, 0.09f, 0.004f, 0.35f, 0.9f),
                               Tone(Wave::Sine, 1568.0f, 1568.0f, 0.16f, 0.004f, 0.45f, 0.6f)},
                              0.6f};
  return r;
}

// The music: loops of 4 bars of 4 beats, each a soft pad, a bass on the first and third beats,
// an arpeggio in eighths and a faint tick on the off-beats, in a key, a tempo and a figure of
// its own, so that levels need not all sound alike.
constexpr int kBars = 4;

struct MusicTrack {
  float bpm;
  float chords[kBars][3];
  float roots[kBars];
  int arpeggio[8];
  Wave lead;
};

const MusicTrack kTracks[kMusicTracks] = {
    // A minor, F, C, G at 96.
    {96, {{220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {261.6f, 329.6f, 392.0f}, {196.0f, 246.9f, 293.7f}},
     {110.0f, 87.3f, 130.8f, 98.0f}, {0, 1, 2, 1, 0, 1, 2, 1}, Wave::Sine},
    // D, B minor, G, A at 112, rising: brighter, for the open levels.
    {112, {{293.7f, 370.0f, 440.0f}, {246.9f, 293.7f, 370.0f}, {196.0f, 246.9f, 293.7f}, {220.0f, 277.2f, 329.6f}},
     {146.8f, 123.5f, 98.0f, 110.0f}, {0, 1, 2, 0, 1, 2, 1, 2}, Wave::Triangle},
    // E minor, C, A minor, B minor at 84, falling: darker, for the night and city levels.
    {84, {{164.8f, 196.0f, 246.9f}, {130.8f, 164.8f, 196.0f}, {220.0f, 261.6f, 329.6f}, {246.9f, 293.7f, 370.0f}},
     {82.4f, 65.4f, 110.0f, 123.5f}, {2, 1, 0, 1, 2, 1, 0, 1}, Wave::Sine},
};

const MusicTrack& TrackOf(int track) { return kTracks[((track % kMusicTracks) + kMusicTracks) % kMusicTracks]; }

}  // namespace

const SynthRecipe& RecipeOf(SoundId id) {
  static const std::array<SynthRecipe, kSoundCount> recipes = MakeRecipes();
  return recipes[static_cast<std::size_t>(id)];
}

std::vector<float> Synthesize(const SynthRecipe& recipe, int sampleRate) {
  std::vector<float> out;
  int length = 0;
  for (const SynthLayer& layer : recipe.layers) length = std::max(length, LengthOf(layer, sampleRate));
  out.assign(static_cast<std::size_t>(length), 0.0f);
  Noise noise;
  for (const SynthLayer& layer : recipe.layers)
    AddLayer(layer, sampleRate, static_cast<std::size_t>(std::lround(layer.delay * static_cast<float>(sampleRate))), out,
             noise);
  ScalePeakTo(out, recipe.level);
  return out;
}

float MusicLoopSeconds(int track) { return 60.0f / TrackOf(track).bpm * 4 * kBars; }

std::vector<float> SynthesizeMusicLoop(int sampleRate, int track) {
  const MusicTrack& t = TrackOf(track);
  const auto& chords = t.chords;
  const auto& roots = t.roots;
  const auto& arpeggio = t.arpeggio;
  const float kBeat = 60.0f / t.bpm;
  const float sr = static_cast<float>(sampleRate);
  const std::size_t loop = static_cast<std::size_t>(std::lround(MusicLoopSeconds(track) * sr));

  std::vector<float> out(loop, 0.0f);
  Noise noise;
  auto add = [&](const SynthLayer& layer) {
    AddLayer(layer, sampleRate, static_cast<std::size_t>(std::lround(layer.delay * sr)), out, noise);
  };
  for (int bar = 0; bar < kBars; ++bar) {
    const float start = static_cast<float>(bar) * 4 * kBeat;
    // The pad rings on under the next two bars (the last bars' into the first), so the music
    // never thins out to nothing at a bar line, the loop's seam included.
    for (float hz : chords[bar]) add(Tone(Wave::Triangle, hz, hz, start, 0.5f, 8 * kBeat, 0.16f, 1200));
    for (int beat : {0, 2})
      add(Tone(Wave::Sine, roots[bar], roots[bar], start + beat * kBeat, 0.01f, 1.6f * kBeat, 0.7f));
    for (int eighth = 0; eighth < 8; ++eighth) {
      const float hz = 2 * chords[bar][arpeggio[eighth]];
      add(Tone(t.lead, hz, hz, start + eighth * kBeat / 2, 0.006f, 0.9f * kBeat, 0.16f));
    }
    for (int beat = 0; beat < 4; ++beat)
      add(Tone(Wave::Noise, 0, 0, start + (beat + 0.5f) * kBeat, 0.002f, 0.05f, 0.05f, 6000));
  }
  // Fold what rang past the end back onto the start: the loop is then one period of the music
  // played on and on, and the seam is like any other moment of it.
  for (std::size_t i = loop; i < out.size(); ++i) out[i % loop] += out[i];
  out.resize(loop);
  ScalePeakTo(out, 0.5f);
  return out;
}

SoundBank SoundBank::Make(int sampleRate) {
  SoundBank bank;
  bank.sampleRate = sampleRate;
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    bank.effects[i] = Synthesize(RecipeOf(static_cast<SoundId>(i)), sampleRate);
    const std::vector<float>& s = bank.effects[i];
    std::vector<float>& env = bank.envelopes[i];
    env.assign((s.size() + kEnvelopeBlock - 1) / kEnvelopeBlock, 0.0f);
    for (std::size_t k = 0; k < s.size(); ++k) env[k / kEnvelopeBlock] = std::max(env[k / kEnvelopeBlock], std::fabs(s[k]));
  }
  for (int track = 0; track < kMusicTracks; ++track)
    bank.music[static_cast<std::size_t>(track)] = SynthesizeMusicLoop(sampleRate, track);
  return bank;
}

}  // namespace engine
