#pragma once
// Sound through SDL2's audio: opens the default output device and plays a Mixer through it on
// SDL's audio thread. The mixing is the audio layer's; only the device is the platform's.
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"

namespace engine {

class SdlAudioOutput : public SoundService {
 public:
  // Synthesises the bank and opens the default device (mono float at 48 kHz; SDL converts to
  // whatever the device wants). Null, with the reason in *error, when there is no device: the
  // caller plays on in silence.
  static std::unique_ptr<SdlAudioOutput> Open(std::string* error);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Each call locks the device for a moment, as the mixer runs on the audio thread.
  void Play(SoundId id) override;
  void SetEffectsEnabled(bool on) override;
  void SetMusicEnabled(bool on) override;
  void SetMusicTrack(int track) override;
  void SetMusicDucked(bool ducked) override;

 private:
  SdlAudioOutput() = default;
  static void Callback(void* self, unsigned char* stream, int bytes);

  std::unique_ptr<SoundBank> bank_;
  std::unique_ptr<Mixer> mixer_;
  unsigned device_ = 0;
};

}  // namespace engine
