// The counting sink: what the game asked to play, counted and passed on to a real mixer.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundCounter.h"

namespace engine {
namespace {

TEST(SoundCounter, CountsWhatWouldHavePlayedAndPassesItOn) {
  static const SoundBank bank = SoundBank::Make(8000);
  auto mixer = std::make_shared<Mixer>(bank);
  SoundCounter counter;
  counter.Play(SoundId::Shot);  // before an output: counted all the same
  counter.SetOutput(mixer);
  counter.Play(SoundId::Shot);
  counter.Play(SoundId::Return);
  EXPECT_EQ(counter.count(SoundId::Shot), 2);
  EXPECT_EQ(counter.count(SoundId::Return), 1);
  EXPECT_EQ(counter.count(SoundId::Loss), 0);
  EXPECT_EQ(mixer->voicesOf(SoundId::Shot), 1);
  EXPECT_EQ(mixer->voicesOf(SoundId::Return), 1);

  // Effects off: not played, so not counted; the output hears the switch.
  counter.SetEffectsEnabled(false);
  counter.Play(SoundId::Win);
  EXPECT_EQ(counter.count(SoundId::Win), 0);
  EXPECT_EQ(mixer->voicesOf(SoundId::Win), 0);

  // A level starts: counts go, the switch stays; an output attached later takes the switches.
  counter.Reset();
  EXPECT_EQ(counter.count(SoundId::Shot), 0);
  EXPECT_FALSE(counter.effectsEnabled());
  counter.SetMusicEnabled(false);
  auto fresh = std::make_shared<Mixer>(bank);
  counter.SetOutput(fresh);
  fresh->Play(SoundId::Shot);
  EXPECT_EQ(fresh->activeVoices(), 0);
  float out[256];
  fresh->Mix(out, 256);
  for (float x : out) EXPECT_EQ(x, 0.0f);  // music off as well
}

TEST(SoundCounter, EverySoundHasItsOwnSummaryName) {
  for (std::size_t i = 0; i < kSoundCount; ++i)
    for (std::size_t j = i + 1; j < kSoundCount; ++j) EXPECT_STRNE(SoundName(SoundId(i)), SoundName(SoundId(j)));
  EXPECT_STREQ(SoundName(SoundId::Shot), "shot");
  EXPECT_STREQ(SoundName(SoundId::HitRunner), "hit_runner");
}

}  // namespace
}  // namespace engine
