// The mixer on the real bank: many plays in one frame neither clip nor take more than the voice
// limit, the quietest voice gives way, the switches silence, and the music wraps without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Samples.h"
#include "engine/audio/Mixer.h"

namespace engine {
namespace {

using test::kRate;
using test::Peak;
constexpr int kBlock = 512;  // what the device asks for: shorter than a frame

const SoundBank& Bank() {
  static const SoundBank bank = SoundBank::Make(kRate);
  return bank;
}

// Mixes `samples` in device-sized blocks and returns them.
std::vector<float> MixFor(Mixer& mixer, int samples) {
  std::vector<float> out(static_cast<std::size_t>(samples));
  for (int at = 0; at < samples; at += kBlock) mixer.Mix(out.data() + at, std::min(kBlock, samples - at));
  return out;
}

TEST(Mixer, AHundredShotsInOneFrameBecomeOneVoiceThatDoesNotClip) {
  Mixer mixer(Bank());
  mixer.SetMusicEnabled(false);
  for (int i = 0; i < 100; ++i) mixer.Play(SoundId::Shot);
  EXPECT_EQ(mixer.activeVoices(), 1);
  const std::vector<float> out = MixFor(mixer, kRate / 2);
  EXPECT_GT(Peak(out), RecipeOf(SoundId::Shot).level);  // louder than one shot
  EXPECT_LE(Peak(out), Mixer::kCeiling);
  EXPECT_EQ(mixer.activeVoices(), 0);  // played out
}

TEST(Mixer, EveryEffectEveryFewMillisecondsStaysWithinTheLimitAndTheRange) {
  // Each frame of a busy moment: a hundred shots and one of every other effect, the frame
  // lasting two device blocks; the music plays under it all.
  Mixer mixer(Bank());
  float peak = 0;
  for (int frame = 0; frame < 120; ++frame) {
    for (int i = 0; i < 100; ++i) mixer.Play(SoundId::Shot);
    for (std::size_t k = 0; k < kSoundCount; ++k) mixer.Play(SoundId(k));
    ASSERT_LE(mixer.activeVoices(), Mixer::kDefaultVoiceLimit);
    const std::vector<float> out = MixFor(mixer, 2 * kBlock);
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    peak = std::max(peak, Peak(out));
    ASSERT_LE(mixer.activeVoices(), Mixer::kDefaultVoiceLimit);
  }
  EXPECT_LE(peak, Mixer::kCeiling);
  EXPECT_GT(peak, 0.5f);  // the limiter holds the sum down, it does not mute it
  EXPECT_EQ(mixer.activeVoices(), Mixer::kDefaultVoiceLimit);
}

TEST(Mixer, WhenTheSlotsAreFullTheQuietestVoiceGivesWay) {
  Mixer mixer(Bank(), 2);
  mixer.SetMusicEnabled(false);
  mixer.Play(SoundId::WallBroken);
  MixFor(mixer, kRate / 2);  // its tail is quiet by now
  mixer.Play(SoundId::HitRunner);
  MixFor(mixer, kBlock);  // loud, just begun
  mixer.Play(SoundId::Shot);
  MixFor(mixer, kBlock);
  EXPECT_EQ(mixer.voicesOf(SoundId::WallBroken), 0);
  EXPECT_EQ(mixer.voicesOf(SoundId::HitRunner), 1);
  EXPECT_EQ(mixer.voicesOf(SoundId::Shot), 1);
  EXPECT_EQ(mixer.dropped(), 0);
}

TEST(Mixer, AVoiceGivingWayFadesRatherThanCuts) {
  // The same loud voice, cut at once or given way: the sample-to-sample step around the steal
  // stays of the order of the sound's own steps.
  Mixer mixer(Bank(), 1);
  mixer.SetMusicEnabled(false);
  mixer.Play(SoundId::HitRunner);
  std::vector<float> before = MixFor(mixer, 2000);
  mixer.Play(SoundId::Win);
  std::vector<float> after = MixFor(mixer, 2000);
  float ownStep = 0;
  for (std::size_t i = 1; i < before.size(); ++i) ownStep = std::max(ownStep, std::fabs(before[i] - before[i - 1]));
  EXPECT_LE(std::fabs(after.front() - before.back()), ownStep);
  float stealStep = 0;
  for (std::size_t i = 1; i < 200; ++i) stealStep = std::max(stealStep, std::fabs(after[i] - after[i - 1]));
  EXPECT_LE(stealStep, ownStep);
  EXPECT_EQ(mixer.voicesOf(SoundId::Win), 1);
}

TEST(Mixer, SwitchingEffectsOffSilencesThemAndKeepsNewOnesOut) {
  Mixer mixer(Bank());
  mixer.SetMusicEnabled(false);
  mixer.Play(SoundId::WallBroken);
  mixer.Play(SoundId::Win);
  ASSERT_GT(Peak(MixFor(mixer, kBlock)), 0.1f);
  mixer.SetEffectsEnabled(false);
  MixFor(mixer, kBlock);  // the fade
  mixer.Play(SoundId::Shot);
  EXPECT_EQ(Peak(MixFor(mixer, kRate / 4)), 0.0f);
  EXPECT_EQ(mixer.activeVoices(), 0);
  // Back on: new effects play, the ones cut off do not come back.
  mixer.SetEffectsEnabled(true);
  EXPECT_EQ(Peak(MixFor(mixer, kBlock * 4)), 0.0f);
  mixer.Play(SoundId::Shot);
  EXPECT_GT(Peak(MixFor(mixer, kBlock * 4)), 0.1f);
}

TEST(Mixer, TheMusicWrapsAtItsLoopAndItsSwitchSilencesIt) {
  Mixer mixer(Bank());
  const std::size_t loop = Bank().music.size();
  const std::vector<float> out = MixFor(mixer, static_cast<int>(loop) + 3000);
  // Past the loop's end the mixer plays its start again, sample for sample.
  for (std::size_t k = 0; k < 3000; ++k) ASSERT_EQ(out[loop + k], out[k]) << k;
  EXPECT_GT(Peak(out), 0.05f);
  EXPECT_LE(Peak(out), Mixer::kMusicGain * 0.5f + 1e-6f);  // quiet beneath the effects
  mixer.SetMusicEnabled(false);
  MixFor(mixer, kBlock);
  EXPECT_EQ(Peak(MixFor(mixer, kRate / 4)), 0.0f);
}

}  // namespace
}  // namespace engine
