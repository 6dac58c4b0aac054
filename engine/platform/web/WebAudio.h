#pragma once
// Sound in a browser: the game's own mixer played through Web Audio. The page's audio context
// pulls blocks from the mixer on the page's one thread, so no lock is needed; browsers start a
// context only after the player's first touch, click or key, so until then nothing is heard.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine::web {

class WebAudioOutput : public SoundService {
 public:
  // Synthesises the bank at the page's audio rate and asks the page for an audio context.
  static std::shared_ptr<WebAudioOutput> Open();
  ~WebAudioOutput() override;
  WebAudioOutput(const WebAudioOutput&) = delete;
  WebAudioOutput& operator=(const WebAudioOutput&) = delete;

  void Play(SoundId id) override;
  void SetEffectsEnabled(bool on) override;
  void SetMusicEnabled(bool on) override;
  void SetMusicTrack(int track) override;
  void SetMusicDucked(bool ducked) override;

  // Silences the page's audio while held (the game paused or out of sight), and lets it play on
  // once let go. Cheap to call every frame: only a change reaches the page.
  void SetHeld(bool held);
  bool held() const { return held_; }

  // Fills and returns `frames` samples for the page's audio callback.
  const float* Fill(int frames);

  // Effects handed to the mixer, and blocks the page pulled (figures for the page's stats).
  std::int64_t plays() const { return plays_; }
  std::int64_t blocks() const { return blocks_; }

 private:
  WebAudioOutput() = default;

  std::unique_ptr<SoundBank> bank_;
  std::unique_ptr<Mixer> mixer_;
  std::vector<float> buffer_;
  std::int64_t plays_ = 0;
  std::int64_t blocks_ = 0;
  bool held_ = false;
};

}  // namespace engine::web
