// Every sound made from its recipe: audible, within range, of a sensible length, without a click
// at either end; the music loop joins its end to its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Samples.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace {

using test::kRate;
using test::Peak;

float Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / double(to - from)));
}

struct EffectCase {
  SoundId id;
  float minSeconds, maxSeconds;
};

TEST(Synth, EveryEffectIsAudibleUnclippedAndOfItsLength) {
  const EffectCase cases[] = {
      {SoundId::Shot, 0.05f, 0.3f},        {SoundId::Return, 0.1f, 0.5f},      {SoundId::HitRunner, 0.1f, 0.6f},
      {SoundId::PieceBreak, 0.05f, 0.4f},  {SoundId::TurretBroken, 0.3f, 1.2f}, {SoundId::WallBroken, 0.4f, 1.5f},
      {SoundId::Finish, 0.3f, 1.2f},       {SoundId::Throw, 0.15f, 0.6f},     {SoundId::Win, 0.6f, 2.0f},
      {SoundId::Loss, 0.6f, 2.0f},
  };
  const SoundBank bank = SoundBank::Make(kRate);
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(SoundName(c.id));
    const std::vector<float>& s = bank.effect(c.id);
    const float seconds = static_cast<float>(s.size()) / kRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // Its loudest sample is its level in the mix, never past full scale.
    EXPECT_NEAR(Peak(s), RecipeOf(c.id).level, 1e-4f);
    EXPECT_LE(Peak(s), 1.0f);
    EXPECT_GT(Rms(s, 0, s.size()), 0.02f * RecipeOf(c.id).level);
    for (float x : s) ASSERT_TRUE(std::isfinite(x));
    // It rises from silence and decays to silence: no click where a voice starts or ends.
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(Peak(s, s.size() - 48), 0.01f);
    // The envelope table follows the samples, for choosing the quietest voice.
    ASSERT_EQ(bank.envelopes[std::size_t(c.id)].size(), (s.size() + SoundBank::kEnvelopeBlock - 1) / SoundBank::kEnvelopeBlock);
    EXPECT_FLOAT_EQ(*std::max_element(bank.envelopes[std::size_t(c.id)].begin(), bank.envelopes[std::size_t(c.id)].end()),
                    Peak(s));
  }
}

TEST(Synth, TheSameRecipeMakesTheSameSamplesAtEveryStart) {
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    SCOPED_TRACE(SoundName(SoundId(i)));
    EXPECT_EQ(Synthesize(RecipeOf(SoundId(i)), kRate), Synthesize(RecipeOf(SoundId(i)), kRate));
  }
}

TEST(Synth, EveryMusicLoopIsQuietAndItsEndRunsIntoItsStart) {
  for (int track = 0; track < kMusicTracks; ++track) {
  SCOPED_TRACE("track " + std::to_string(track));
  const std::vector<float> m = SynthesizeMusicLoop(kRate, track);
  ASSERT_EQ(m.size(), static_cast<std::size_t>(std::lround(MusicLoopSeconds(track) * kRate)));
  EXPECT_GE(MusicLoopSeconds(track), 4.0f);  // a few bars, not a buzz
  EXPECT_NEAR(Peak(m), 0.5f, 1e-4f);
  // Sound carries across the seam as across any other bar line: the loop does not fade out
  // before its end nor in after its start.
  const std::size_t edge = kRate / 20, bar = m.size() / 4;
  for (std::size_t line = bar; line < m.size(); line += bar) {
    SCOPED_TRACE("bar line at sample " + std::to_string(line));
    EXPECT_GT(Rms(m, m.size() - edge, m.size()), 0.7f * Rms(m, line - edge, line));
    EXPECT_GT(Rms(m, 0, edge), 0.7f * Rms(m, line, line + edge));
  }
  // The step from the last sample to the first is like the steps inside the loop: a seam would
  // stand out as the largest by far.
  std::vector<float> steps;
  for (std::size_t i = 1; i < m.size(); ++i) steps.push_back(std::fabs(m[i] - m[i - 1]));
  std::sort(steps.begin(), steps.end());
  const float typical = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::fabs(m.front() - m.back()), typical);
  // And so is the bend (a kink shows there even when the values meet).
  auto bend = [&](std::size_t i) { return std::fabs(m[(i + 1) % m.size()] - 2 * m[i % m.size()] + m[(i + m.size() - 1) % m.size()]); };
  std::vector<float> bends;
  for (std::size_t i = 1; i + 1 < m.size(); ++i) bends.push_back(bend(i));
  std::sort(bends.begin(), bends.end());
  const float typicalBend = bends[bends.size() * 99 / 100];
  EXPECT_LE(bend(0), typicalBend);
  EXPECT_LE(bend(m.size() - 1), typicalBend);
  }
}

// The loops are music of their own, not one loop at other lengths: different keys and tempos.
TEST(Synth, TheMusicLoopsDiffer) {
  for (int a = 0; a < kMusicTracks; ++a)
    for (int b = a + 1; b < kMusicTracks; ++b) {
      SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
      EXPECT_NE(MusicLoopSeconds(a), MusicLoopSeconds(b));
      const std::vector<float> x = SynthesizeMusicLoop(kRate, a), y = SynthesizeMusicLoop(kRate, b);
      double dot = 0, xx = 0, yy = 0;
      for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        dot += x[i] * y[i];
        xx += x[i] * x[i];
        yy += y[i] * y[i];
      }
      EXPECT_LT(std::fabs(dot) / std::sqrt(xx * yy), 0.5) << "barely alike";
    }
}

}  // namespace
}  // namespace engine
