/*
 * Owns an SDL window with an OpenGL ES 3 context and turns SDL's event queue into callbacks.
 * Create builds in stages, and a failure at any of them drops the half-built Window, whose
 * destructor undoes what was reached. PollEvents reports pointer positions in drawable pixels,
 * whether they come from mouse or touch, and its result tells the caller whether to keep running.
 */
#include "engine/platform/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {
// The name onKey gives a key, or nullptr for a key that is not reported. SDL's key codes follow
// the keyboard's layout, so "p" is the key that types a p.
const char* KeyName(SDL_Keycode sdlKeycode) {
  switch (sdlKeycode) {
    case SDLK_ESCAPE: return "escape";
    case SDLK_p: return "p";
    case SDLK_r: return "r";
    case SDLK_F12: return "f12";
    default: return nullptr;
  }
}
}  // namespace

// Fields start empty and are filled as Create advances, so the destructor can tell which stages
// succeeded.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullscreen = false;
  bool ownsVideo = false;
};

std::unique_ptr<Window> Window::Create(int width, int height, const std::string& title, bool hidden,
                                       std::string* error) {
  // The SDL error text is copied before the caller's return destroys the Window, so clean-up calls
  // cannot replace it.
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::make_unique<Impl>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video could not start");
  w->impl_->ownsVideo = true;
  // Touch arrives as finger events; the copies SDL would make as mouse events are dropped in PollEvents.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // SDL reads the GL attributes when it creates the window and context, so they must be set before
  // both. Depth and colour sizes are minimums; the driver may give more.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->impl_->window) return fail("window could not be created");
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) return fail("OpenGL ES 3.0 context could not be created");
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // The version is read back from the context actually made, as it can differ from the one
  // requested.
  int major = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  if (major < 3) return fail("the GL context is older than OpenGL ES 3.0");
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(1);
  return w;
}

Window::~Window() {
  if (!impl_) return;
  // Released in reverse order of creation: the context before its window, and the video subsystem
  // last.
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Drains the whole queue and returns false once a quit event was seen; events queued behind the
// quit are still delivered. An empty callback is skipped.
bool Window::PollEvents(const WindowCallbacks& cb) {
  bool running = true;
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
  // Mouse events come in window coordinates; the game works in drawable pixels.
  float sx = static_cast<float>(dw) / std::max(ww, 1), sy = static_cast<float>(dh) / std::max(wh, 1);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: running = false; break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && cb.onPointerDown)
          cb.onPointerDown(e.button.x * sx, e.button.y * sy);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && cb.onPointerUp)
          cb.onPointerUp(e.button.x * sx, e.button.y * sy);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && cb.onPointerMove) cb.onPointerMove(e.motion.x * sx, e.motion.y * sy);
        break;
      case SDL_FINGERDOWN:
        // Finger positions are fractions of the window, so they are multiplied by the drawable
        // size and not by sx and sy: 0.5 across 1600 pixels is 800.
        if (cb.onPointerDown) cb.onPointerDown(e.tfinger.x * dw, e.tfinger.y * dh);
        break;
      case SDL_FINGERMOTION:
        if (cb.onPointerMove) cb.onPointerMove(e.tfinger.x * dw, e.tfinger.y * dh);
        break;
      case SDL_FINGERUP:
        if (cb.onPointerUp) cb.onPointerUp(e.tfinger.x * dw, e.tfinger.y * dh);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && cb.onResize) {
          // The event carries the size in window units, so the drawable size is asked for again.
          // Later finger events in the same call use the new values.
          SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
          cb.onResize(dw, dh);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && cb.onKey) {
          // Loss of focus travels through onKey under a name of its own, although no key was
          // pressed.
          cb.onKey("focus-lost");
        }
        break;
      case SDL_KEYDOWN:
        // Repeats from a held key are dropped; otherwise holding F11 would keep flipping the
        // window between modes.
        if (e.key.repeat) break;
        // F11 is handled here, even without an onKey callback, and is not reported to it.
        if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
        else if (const char* name = KeyName(e.key.keysym.sym); name && cb.onKey) cb.onKey(name);
        break;
      default: break;
    }
  }
  return running;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(impl_->window, &width, &height); }

void Window::ToggleFullscreen() {
  impl_->fullscreen = !impl_->fullscreen;
  // The desktop variant covers the screen at the desktop's own resolution and leaves the display
  // mode alone; 0 returns to a window.
  SDL_SetWindowFullscreen(impl_->window, impl_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// True only when SDL accepted the interval for the current context; a driver may refuse it.
bool Window::SetVsync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

std::string Window::videoDriver() const {
  // SDL returns null while no video driver is initialised, and a std::string must not be built
  // from null.
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

std::string Window::glDescription() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    // glGetString gives null without a current context, for example; that part then reads "?".
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

}  // namespace engine
