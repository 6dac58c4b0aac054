#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "app/CourseOfTheDayRunner.h"
#include "app/Startup.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/AudioSdl.h"
#include "engine/platform/Window.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/Screenshot.h"
#include "engine/save/DataDir.h"
#include "game/frame/Services.h"

namespace deflect {

namespace {

// A new file in the data folder's screenshots/ named by the local date and time, with a number
// after it when one was taken in the same second. Empty when the folder cannot be made.
std::filesystem::path NewScreenshotPath(std::string* error) {
  namespace fs = std::filesystem;
  const fs::path dir = engine::DataDir() / "screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    *error = "cannot make the folder " + dir.string();
    return {};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  fs::path file = dir / (std::string(stamp) + ".png");
  for (int n = 2; fs::exists(file, ec) && n < 1000; ++n) file = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file;
}

}  // namespace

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
  if (startup.bot) startup.bot = MakeBot(options, startup.seed, width, height);

  engine::WindowCallbacks callbacks;
  // A person's pointer is taken at the drawn frames, as the device gives it, and goes through the
  // same feed as a script's, so that it can be recorded.
  using Type = engine::InputScript::Type;
  callbacks.onPointerDown = [&](float x, float y) { TakePointer(startup, Type::Down, x, y); };
  callbacks.onPointerMove = [&](float x, float y) { TakePointer(startup, Type::Move, x, y); };
  callbacks.onPointerUp = [&](float x, float y) { TakePointer(startup, Type::Up, x, y); };
  callbacks.onResize = [&](int w, int h) {
    width = w;
    height = h;
    engine::Input::SetScreenSize(w, h);
  };
  // Esc and P pause and resume, R restarts the level, and a phone's app switch or another window
  // taking the keyboard ("focus-lost") makes the run wait for the player; they go through the
  // same feed as a script's keys, so that a recording replays them. F12 only takes a picture, and
  // a hidden window's focus means nothing.
  bool screenshotAsked = false;
  callbacks.onKey = [&](const std::string& key) {
    if (key == "f12") screenshotAsked = true;
    else if (key != "focus-lost" || !hidden) TakeKey(startup, key);
  };

  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  engine::FrameLoop::Reset();
  // A screenshot is a picture of frame N of the game, not of however fast this machine drew: its
  // drawn frames are paced as a steady 60 Hz display's, one simulation frame each.
  const bool steady = !options.screenshot.empty();
  const long until = options.frames.value_or(LONG_MAX);
  // --watch looks at the scene's files twice a second, between frames, where a scene may be replaced.
  LiveReload reload(startup.source);
  // The start screen's course of the day, made in the background.
  CourseOfTheDayRunner course;
  if (!options.scene && !options.autoplay && !options.inputScript.size()) course.Offer(options);
  Clock::time_point lastLook = Clock::now() - std::chrono::seconds(1);
  while (startup.frame < until) {
    if (!window->PollEvents(callbacks)) break;
    Clock::time_point now = Clock::now();
    const double real = std::chrono::duration<double>(now - last).count();
    last = now;
    PlayFrame(startup, steady ? engine::FrameLoop::kFrameSeconds : real, *backend, until);
    course.Poll(startup, err);
    if (options.watch) {
      if (startup.source.failed() || now - lastLook >= std::chrono::milliseconds(500)) {
        lastLook = now;
        reload.Poll(err);
      }
    } else if (startup.source.failed()) {
      err << "deflect: the run stopped at frame " << startup.frame << ": a scene did not load (its mistakes are above)\n";
      return kExitFailure;
    }
    if (!options.screenshot.empty() && startup.frame == until) {
      if (!engine::SaveScreenshot(options.screenshot, *backend, &error)) {
        err << "deflect: --screenshot: " << error << "\n";
        return kExitFailure;
      }
      out << "deflect: saved " << options.screenshot << " (" << width << "x" << height << ")\n";
    }
    if (screenshotAsked) {
      screenshotAsked = false;
      const std::filesystem::path file = NewScreenshotPath(&error);
      if (!file.empty() && engine::SaveScreenshot(file.string(), *backend, &error))
        out << "deflect: saved " << file.string() << "\n";
      else
        err << "deflect: F12: the screenshot was not saved: " << error << "\n";
    }
    window->SwapBuffers();
  }
  return kExitOk;
}

}  // namespace deflect
