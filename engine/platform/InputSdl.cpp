// The SDL seam of the input layer: mouse and touch events become primary
// pointer events in window pixels, origin top-left.
#include <SDL.h>

#include "engine/input/Input.h"

namespace engine {

struct InputSdlAccess {
  static bool& active() { return Input::touchActive_; }
  static long long& finger() { return Input::touchFinger_; }
};

namespace {

// Mouse coordinates come in window units, which differ from drawable pixels on
// high-density screens; scale them to the screen size that game code sees.
void MouseToPixels(Uint32 windowId, int mx, int my, float& x, float& y) {
  x = static_cast<float>(mx);
  y = static_cast<float>(my);
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  if (ww <= 0 || wh <= 0) return;
  x *= static_cast<float>(Input::screenWidth()) / static_cast<float>(ww);
  y *= static_cast<float>(Input::screenHeight()) / static_cast<float>(wh);
}

}  // namespace

void Input::HandleSdlEvent(const void* sdlEvent) {
  if (!sdlEvent) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  float x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      MouseToPixels(e.button.windowID, e.button.x, e.button.y, x, y);
      if (e.type == SDL_MOUSEBUTTONDOWN) OnPointerDown(x, y);
      else OnPointerUp(x, y);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      MouseToPixels(e.motion.windowID, e.motion.x, e.motion.y, x, y);
      OnPointerMove(x, y);
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // Touch coordinates are normalised to 0..1 over the window.
      x = e.tfinger.x * static_cast<float>(screenWidth());
      y = e.tfinger.y * static_cast<float>(screenHeight());
      bool& active = InputSdlAccess::active();
      long long& owner = InputSdlAccess::finger();
      const long long id = static_cast<long long>(e.tfinger.fingerId);
      // Only the first finger drives the pointer; later fingers are ignored until it lifts.
      if (e.type == SDL_FINGERDOWN) {
        if (active) return;
        active = true;
        owner = id;
        OnPointerDown(x, y);
      } else if (active && id == owner) {
        if (e.type == SDL_FINGERMOTION) {
          OnPointerMove(x, y);
        } else {
          active = false;
          OnPointerUp(x, y);
        }
      }
      return;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SDL_Window* w = SDL_GetWindowFromID(e.window.windowID);
        int pw = e.window.data1, ph = e.window.data2;
        if (w) SDL_GL_GetDrawableSize(w, &pw, &ph);
        SetScreenSize(pw, ph);
      }
      return;
    default:
      return;
  }
}

}  // namespace engine
