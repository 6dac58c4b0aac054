// The mixer on the real bank: many plays in one frame neither clip nor take more than the voice
// limit, the quietest voice gives way, the switches silence, the music wraps without a seam,
// changes loop from its beginning and ducks with a glide.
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

  // Once a shot has begun to sound, the next is a voice of its own.
  mixer.Play(SoundId::Shot);
  MixFor(mixer, 1);
  mixer.Play(SoundId::Shot);
  EXPECT_EQ(mixer.voicesOf(SoundId::Shot), 2);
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
  const std::size_t loop = Bank().music[0].size();
  const std::vector<float> out = MixFor(mixer, static_cast<int>(loop) + 3000);
  // Past the loop's end the mixer plays its start again, sample for sample.
  for (std::size_t k = 0; k < 3000; ++k) ASSERT_EQ(out[loop + k], out[k]) << k;
  EXPECT_GT(Peak(out), 0.05f);
  EXPECT_LE(Peak(out), Mixer::kMusicGain * 0.5f + 1e-6f);  // quiet beneath the effects
  mixer.SetMusicEnabled(false);
  MixFor(mixer, kBlock);
  EXPECT_EQ(Peak(MixFor(mixer, kRate / 4)), 0.0f);
}

// Any track number names a loop: they count round, below zero as above the last.
TEST(Mixer, TrackNumbersCountRoundTheLoops) {
  Mixer mixer(Bank());
  for (const auto& [asked, played] : {std::pair{-1, kMusicTracks - 1}, {kMusicTracks, 0}, {-kMusicTracks - 2, kMusicTracks - 2},
                                      {2 * kMusicTracks + 1, 1}}) {
    mixer.SetMusicTrack(asked);
    EXPECT_EQ(mixer.musicTrack(), played) << asked;
  }
}

// A change of loop fades the old one out and starts the new one from its beginning; ducking
// glides the music down to its ducked level and back, and the music keeps its place.
TEST(Mixer, AChangeOfLoopStartsItFromItsBeginningAndDuckingGlidesDownAndBack) {
  Mixer mixer(Bank());
  MixFor(mixer, kRate);  // a second of track 0
  mixer.SetMusicTrack(1);
  EXPECT_EQ(mixer.musicTrack(), 1);
  const std::vector<float> out = MixFor(mixer, kRate / 2);
  // Within the first 20 ms the old loop has faded out and the new one begun from its first
  // sample: from then on the mix is track 1, sample for sample, at the music's gain.
  const std::vector<float>& loop = Bank().music[1];
  const std::size_t from = kRate / 25;  // past the fade and the ramp up
  bool found = false;
  for (std::size_t start = 0; start < static_cast<std::size_t>(kRate / 50) && !found; ++start) {
    found = true;
    for (std::size_t k = from; k < from + 2000; ++k)
      if (std::fabs(out[k] - Mixer::kMusicGain * loop[k - start]) > 1e-5f) {
        found = false;
        break;
      }
  }
  EXPECT_TRUE(found) << "track 1 from its beginning";

  // Ducking, against a mixer in step that is not ducked: the music glides down over a fraction
  // of a second to its ducked level, keeps its place, and glides back.
  Mixer plain(Bank()), ducked(Bank());
  MixFor(plain, kRate / 2);
  MixFor(ducked, kRate / 2);
  auto ratioAfter = [&](int samples) {
    const std::vector<float> a = MixFor(plain, samples), b = MixFor(ducked, samples);
    // The last loud sample of the block tells the level at its end.
    for (std::size_t k = a.size(); k-- > 0;)
      if (std::fabs(a[k]) > 0.02f) return b[k] / a[k];
    return 0.0f;
  };
  ducked.SetMusicDucked(true);
  const float early = ratioAfter(kRate / 20);
  EXPECT_GT(early, 0.8f) << "a glide, not a cut";
  EXPECT_LT(early, 0.99f);
  EXPECT_NEAR(ratioAfter(kRate), Mixer::kDuckedLevel, 1e-3f);
  ducked.SetMusicDucked(false);
  EXPECT_NEAR(ratioAfter(kRate), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
