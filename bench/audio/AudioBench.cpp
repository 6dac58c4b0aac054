#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/Mixer.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Start-up: every effect and the music loop.
void BM_SynthesiseTheBank(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::SoundBank::Make(kRate));
}
BENCHMARK(BM_SynthesiseTheBank)->Unit(benchmark::kMillisecond);

// One device block (10.7 ms of sound) with the music and every voice busy: what the audio thread
// spends, against the 10.7 ms it has.
void BM_MixABlockWithEveryVoiceBusy(benchmark::State& state) {
  static const engine::SoundBank bank = engine::SoundBank::Make(kRate);
  engine::Mixer mixer(bank);
  std::vector<float> out(kBlock);
  for (auto _ : state) {
    if (mixer.activeVoices() < mixer.voiceLimit())
      for (int k = 0; k < 20; ++k) mixer.Play(static_cast<engine::SoundId>(k % engine::kSoundCount));
    mixer.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_MixABlockWithEveryVoiceBusy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
