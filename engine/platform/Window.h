#pragma once
// The game's window: SDL2 with an OpenGL ES 3.0 context, portrait by default,
// resizable, high-DPI aware, vsync on, F11 toggles fullscreen. With SDL's
// offscreen video driver (SDL_VIDEODRIVER=offscreen) the same code draws
// without a display. SDL stays inside this folder.
#include <functional>
#include <memory>
#include <string>

namespace engine {

// What the window reports while events are polled, in the program's terms: nothing of SDL
// passes this seam. Pointer positions are in drawable pixels with the origin at the top-left
// (SDL's convention); mouse and touch both arrive here, touch-generated mouse events are dropped.
struct WindowCallbacks {
  std::function<void(float x, float y)> onPointerDown;
  std::function<void(float x, float y)> onPointerMove;
  std::function<void(float x, float y)> onPointerUp;
  std::function<void(int width, int height)> onResize;  // new drawable size
  // A key pressed (not its repeats), or the window losing the keyboard's focus, named as an input
  // script names it: "escape", "p", "r", "focus-lost"; and "f12", which the program may use for
  // itself. No other key is reported; F11 the window handles (fullscreen).
  std::function<void(const std::string& key)> onKey;
};

class Window {
 public:
  // Opens a window of width by height (logical) pixels with a current GL ES 3.0
  // context. Returns nullptr with the reason in error (no video driver, no ES 3.0).
  static std::unique_ptr<Window> Create(int width, int height, const std::string& title, bool hidden,
                                        std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending events; returns false once the user asked to quit.
  bool PollEvents(const WindowCallbacks& callbacks);
  // Shows the frame just drawn (waits for vsync where the driver has it).
  void SwapBuffers();
  // Size in drawable pixels (larger than the window size on high-DPI screens).
  void drawableSize(int& width, int& height) const;
  // Switches between windowed and desktop fullscreen.
  void ToggleFullscreen();
  // Sets vsync; false if the driver refused.
  bool SetVsync(bool on);
  // The video driver in use ("x11", "wayland", "offscreen", ...).
  std::string videoDriver() const;
  // GL_VERSION and GL_RENDERER of the context, for logs.
  std::string glDescription() const;

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
