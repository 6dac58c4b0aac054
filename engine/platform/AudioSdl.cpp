/*
 * Plays a Mixer through an SDL audio device that pulls blocks of samples by callback on its own
 * thread. Open builds the bank, then the mixer, then the device, so everything the callback
 * touches exists before sound starts. Control calls hold the device lock while they change the
 * mixer, which keeps the callback out meanwhile.
 */
#include "engine/platform/AudioSdl.h"

#include <SDL.h>

namespace engine {

namespace {
constexpr int kSampleRate = 48000;
constexpr int kBlock = 512;  // ~11 ms: shorter than a frame, so a frame's plays start together
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
  out->bank_ = std::make_unique<SoundBank>(SoundBank::Make(kSampleRate));
  out->mixer_ = std::make_unique<Mixer>(*out->bank_);

  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBlock;
  want.callback = &SdlAudioOutput::Callback;
  // SDL keeps this raw pointer. The object stays at its heap address when the unique_ptr is handed
  // to the caller.
  want.userdata = out.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device's own format, so the mixer's buffer is always
  // mono float at its own rate.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  // The destructor returns early while device_ is 0, so the subsystem is released here, after the
  // error text has been read.
  if (out->device_ == 0) {
    if (error) *error = std::string("cannot open the audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused; this starts the callbacks.
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ == 0) return;
  // Closing comes before the members are destroyed, so the callback cannot reach a mixer that is
  // gone.
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  // SDL counts bytes and the mixer floats: a mono block of 512 samples arrives as 2048 bytes.
  out->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SdlAudioOutput::Play(SoundId id) {
  SDL_LockAudioDevice(device_);
  mixer_->Play(id);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::SetEffectsEnabled(bool on) {
  SDL_LockAudioDevice(device_);
  mixer_->SetEffectsEnabled(on);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::SetMusicEnabled(bool on) {
  SDL_LockAudioDevice(device_);
  mixer_->SetMusicEnabled(on);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::SetMusicTrack(int track) {
  SDL_LockAudioDevice(device_);
  mixer_->SetMusicTrack(track);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::SetMusicDucked(bool ducked) {
  SDL_LockAudioDevice(device_);
  mixer_->SetMusicDucked(ducked);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace engine
