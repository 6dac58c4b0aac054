#pragma once
// The game's window in a browser: a page's canvas with a WebGL2 context (the
// GL ES 3.0 that the GL backend draws with), sized to the canvas's place on the
// page times the screen's pixel ratio (at most kMaxPixelRatio), and its touch
// and mouse events as pointer positions in drawable pixels, origin top-left, as
// the SDL window reports them. Emscripten's HTML5 API stays inside this folder.
//
// A browser may take the WebGL context away (the GPU reset, too many pages with
// contexts) and give it back with no objects in it; the canvas asks for it back
// and says when it is lost and when it has come back.
#include <functional>
#include <memory>
#include <string>

namespace engine::web {

struct CanvasCallbacks {
  std::function<void(float x, float y)> onPointerDown;
  std::function<void(float x, float y)> onPointerMove;
  std::function<void(float x, float y)> onPointerUp;
  std::function<void(int width, int height)> onResize;  // new drawable size
  std::function<void(const std::string& key)> onKeyDown;  // the key as the browser names it ("Escape", "p")
  std::function<void()> onHidden;  // the page went out of sight (another app or tab came up)
  std::function<void()> onShown;   // and came back
  std::function<void()> onContextLost;      // nothing drawn shows until it is restored
  std::function<void()> onContextRestored;  // current again, empty: every GL object must be made anew
};

// A phone's screen at 3 device pixels a CSS pixel has 2.25 times the pixels of one at 2, for text
// and edges that look no sharper at arm's length; the automatic render scale works below this.
constexpr double kMaxPixelRatio = 2.0;

class Canvas {
 public:
  // Takes the canvas that the CSS selector names (e.g. "#canvas") and makes a
  // current WebGL2 context on it. Returns nullptr with the reason in error.
  static std::unique_ptr<Canvas> Create(const std::string& selector, std::string* error);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Events arrive from the browser between frames and go straight to these.
  void SetCallbacks(CanvasCallbacks callbacks);
  // Size in drawable pixels (the canvas's CSS size times devicePixelRatio).
  void drawableSize(int& width, int& height) const;
  // GL_VERSION and GL_RENDERER of the context, for logs.
  std::string glDescription() const;

  struct Impl;

 private:
  Canvas() = default;
  std::unique_ptr<Impl> impl_;
};

// Shakes the phone for this long where the browser offers vibration; else nothing.
void Vibrate(int milliseconds);

}  // namespace engine::web
