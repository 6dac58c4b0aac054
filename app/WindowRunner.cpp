#include <chrono>
#include <memory>
#include <ostream>

#include "app/Startup.h"
#include "engine/audio/AudioSdl.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/Screenshot.h"
#include "engine/platform/Window.h"
#include "game/frame/Services.h"

namespace deflect {

int RunWindowed(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err) {
  std::string error;
  // A screenshot run needs the pixels, not a window on the desktop.
  const bool hidden = !options.screenshot.empty();
  // A phone-shaped window that fits a desktop screen, unless a size was asked for.
  const int w = options.sizeGiven || hidden ? options.width : 540;
  const int h = options.sizeGiven || hidden ? options.height : 960;
  auto window = engine::Window::Create(w, h, "Deflect", hidden, &error);
  if (!window) {
    err << "deflect: cannot open the window: " << error << "\n"
        << "Use --headless --frames N to run without one.\n";
    return kExitFailure;
  }
  auto backend = engine::Gles3Backend::Create(&error);
  if (!backend) {
    err << "deflect: cannot start drawing: " << error << "\n";
    return kExitFailure;
  }
  // Sound is a comfort: without an audio device the game plays on in silence. A screenshot run
  // is a picture, and plays none.
  std::shared_ptr<engine::SdlAudioOutput> audio;
  if (!hidden) {
    audio = engine::SdlAudioOutput::Open(&error);
    if (audio) Dravent::Services::sound.SetOutput(audio);
    else err << "deflect: warning: playing without sound: " << error << "\n";
  }
  // The game lets go of the device before it closes, however the loop ends.
  struct Detach {
    ~Detach() { Dravent::Services::sound.SetOutput(nullptr); }
  } detach;
  // Software GL cannot draw a full phone screen with shadows at 60 fps, so a window
  // trades 3D resolution for frame rate unless told otherwise; the screens stay sharp.
  if (options.renderScale) backend->SetRenderScale(static_cast<float>(*options.renderScale));
  else if (!hidden) backend->SetAutoRenderScale(true, 60);
  int width = 0, height = 0;
  window->drawableSize(width, height);
  engine::Input::SetScreenSize(width, height);
  // The bot's finger works in the window's own pixels, which need not be the requested size.
  if (startup.bot) startup.bot = std::make_unique<Dravent::Autoplay>(width, height);

  engine::WindowCallbacks callbacks;
  // A person's pointer goes through the same feed as a script's, so that it can be recorded.
  using Type = engine::InputScript::Type;
  long frame = 0;
  callbacks.onPointerDown = [&](float x, float y) { Feed(startup, {frame, Type::Down, x, y}); };
  callbacks.onPointerMove = [&](float x, float y) { Feed(startup, {frame, Type::Move, x, y}); };
  callbacks.onPointerUp = [&](float x, float y) { Feed(startup, {frame, Type::Up, x, y}); };
  callbacks.onResize = [&](int w, int h) {
    width = w;
    height = h;
    engine::Input::SetScreenSize(w, h);
  };

  // Drawn while there is no scene, so the window shows the clear colour, not garbage.
  engine::Scene empty("Empty");
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  engine::FrameLoop::Reset();
  double lastDt = options.fixedDt();
  // --watch looks at the scene's files twice a second, between frames, where a scene may be replaced.
  LiveReload reload(startup.source);
  Clock::time_point lastLook = Clock::now() - std::chrono::seconds(1);
  for (frame = 0; !options.frames || frame < *options.frames; ++frame) {
    // The script's and the bot's events are fed after the window's, so a replay wins a tie.
    engine::Input::BeginFrame();
    if (!window->PollEvents(callbacks)) break;
    if (startup.script)
      for (const auto& e : startup.script->events())
        if (e.frame == frame) Feed(startup, e);
    if (startup.bot)
      for (const auto& e : startup.bot->Act(frame, engine::Time::time, lastDt)) Feed(startup, e);
    Clock::time_point now = Clock::now();
    double real = std::chrono::duration<double>(now - last).count();
    last = now;
    // A screenshot is a picture of frame N of the game, not of however fast this machine drew.
    bool fixedTime = options.dt || !options.screenshot.empty();
    lastDt = fixedTime ? options.fixedDt() : real;
    engine::FrameLoop::Frame(static_cast<float>(lastDt));
    if (options.watch) {
      if (startup.source.failed() || now - lastLook >= std::chrono::milliseconds(500)) {
        lastLook = now;
        reload.Poll(err);
      }
    } else if (startup.source.failed()) {
      err << "deflect: the run stopped at frame " << frame << ": a scene did not load (its mistakes are above)\n";
      return kExitFailure;
    }
    ShowBot(startup, frame);
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    backend->Render(scene ? *scene : empty, width, height);
    if (!options.screenshot.empty() && options.frames && frame + 1 == *options.frames) {
      if (!engine::SaveScreenshot(options.screenshot, *backend, &error)) {
        err << "deflect: --screenshot: " << error << "\n";
        return kExitFailure;
      }
      out << "deflect: saved " << options.screenshot << " (" << width << "x" << height << ")\n";
    }
    window->SwapBuffers();
  }
  return kExitOk;
}

}  // namespace deflect
