#include "engine/platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

namespace {

engine::web::WebAudioOutput* g_output = nullptr;

// The page's audio context at its own rate, with a processor that pulls mono blocks from the
// mixer. A context made before a user gesture starts suspended: the first touch, click or key
// resumes it.
EM_JS(int, deflect_web_audio_open, (), {
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  const ctx = new Ctx();
  const block = 1024;
  const node = ctx.createScriptProcessor(block, 0, 1);
  node.onaudioprocess = (e) => {
    const out = e.outputBuffer.getChannelData(0);
    const ptr = Module._deflect_web_audio_fill(out.length);
    if (!ptr) { out.fill(0); return; }
    out.set(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + out.length));
  };
  node.connect(ctx.destination);
  // Not while the game holds the sound (paused, hidden): that tap may be the one on the pause menu.
  const resume = () => { if (ctx.state !== 'running' && !Module.deflectAudioHeld) ctx.resume(); };
  for (const type of ['pointerdown', 'touchstart', 'keydown']) window.addEventListener(type, resume, true);
  Module.deflectAudioContext = ctx;
  return ctx.sampleRate | 0;
});

// Suspends the context (the browser stops pulling blocks, and the mixer with it) or resumes it;
// a resume before the player's first gesture waits for that gesture.
EM_JS(void, deflect_web_audio_hold, (int held), {
  Module.deflectAudioHeld = !!held;
  const ctx = Module.deflectAudioContext;
  if (!ctx) return;
  if (held) { if (ctx.state === 'running') ctx.suspend(); }
  else if (ctx.state === 'suspended' && (!navigator.userActivation || navigator.userActivation.hasBeenActive)) ctx.resume();
});

}  // namespace

// Exported under its C name for the page script's callback. Null, when no output is alive or the
// frame count is not positive, makes the script write silence.
extern "C" EMSCRIPTEN_KEEPALIVE const float* deflect_web_audio_fill(int frames) {
  return g_output ? g_output->Fill(frames) : nullptr;
}

namespace engine::web {

std::shared_ptr<WebAudioOutput> WebAudioOutput::Open() {
  const int rate = deflect_web_audio_open();
  if (rate <= 0) return nullptr;
  std::shared_ptr<WebAudioOutput> out(new WebAudioOutput());
  out->bank_ = std::make_unique<SoundBank>(SoundBank::Make(rate));
  out->mixer_ = std::make_unique<Mixer>(*out->bank_);
  g_output = out.get();
  return out;
}

WebAudioOutput::~WebAudioOutput() {
  // An output that has since been replaced leaves the newer one's pointer alone.
  if (g_output == this) g_output = nullptr;
}

void WebAudioOutput::Play(SoundId id) {
  ++plays_;
  mixer_->Play(id);
}

void WebAudioOutput::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  deflect_web_audio_hold(held ? 1 : 0);
}

void WebAudioOutput::SetEffectsEnabled(bool on) { mixer_->SetEffectsEnabled(on); }

void WebAudioOutput::SetMusicEnabled(bool on) { mixer_->SetMusicEnabled(on); }

void WebAudioOutput::SetMusicTrack(int track) { mixer_->SetMusicTrack(track); }

void WebAudioOutput::SetMusicDucked(bool ducked) { mixer_->SetMusicDucked(ducked); }

const float* WebAudioOutput::Fill(int frames) {
  if (frames <= 0) return nullptr;
  // The buffer never shrinks, and the returned pointer holds until a larger request reallocates
  // it.
  if (static_cast<int>(buffer_.size()) < frames) buffer_.resize(static_cast<size_t>(frames));
  mixer_->Mix(buffer_.data(), frames);
  ++blocks_;
  return buffer_.data();
}

}  // namespace engine::web
