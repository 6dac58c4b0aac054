/*
 * Puts a WebGL2 context on a page's canvas and turns the browser's events into the callbacks the
 * game has set. Create makes the context, sizes the canvas and then registers the handlers, each
 * with a raw pointer to the same Impl; the destructor unregisters them before that Impl goes.
 * Pointer events pass through ToPixels, which scales them by the size that Fit last stored, so
 * positions and drawableSize agree. The handlers test a callback before calling it, so events that
 * come before SetCallbacks are harmless.
 */
#include "engine/platform/web/Canvas.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace engine::web {

// The state shared by Canvas and the handlers. It lives on the heap, so the address given to the
// browser as user data stays the same for the canvas's whole life.
struct Canvas::Impl {
  std::string selector;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  CanvasCallbacks callbacks;
  int width = 1, height = 1;  // drawable pixels
  // Only the first finger drives the pointer; later ones are ignored until it lifts.
  bool touchActive = false;
  // The browser's identifier of the driving finger; it means something only while touchActive is
  // true.
  long touchId = 0;

  // Matches the canvas's backing store to its size on the page at the screen's
  // pixel density, so that a phone's screen is drawn at its own resolution.
  bool Fit() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector.c_str(), &cssW, &cssH);
    // The cap bounds the drawing cost: a canvas of 390 by 844 CSS pixels at ratio 3 is drawn at
    // ratio 2, so 780 by 1688.
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    // At least 1, as a canvas that is not laid out measures 0.
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // Setting a canvas's size clears it even when the size is the same, so an unchanged size stops
    // here. The result also tells OnResize whether there is anything to report.
    if (w == width && h == height) return false;
    width = w;
    height = h;
    emscripten_set_canvas_element_size(selector.c_str(), w, h);
    return true;
  }

  // Event positions come in CSS pixels relative to the canvas.
  void ToPixels(long cssX, long cssY, float& x, float& y) const {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size(selector.c_str(), &cssW, &cssH);
    // Scaled by the stored size rather than by the pixel ratio, so the cap and the rounding are
    // accounted for: with 780 pixels over 390 CSS pixels, x 100 becomes 200. The floor of 1 keeps
    // a canvas of no size from dividing by zero.
    x = static_cast<float>(cssX * width / std::max(cssW, 1.0));
    y = static_cast<float>(cssY * height / std::max(cssH, 1.0));
  }
};

namespace {

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event also lists fingers that are down but did not cause it.
    if (!t.isChanged) continue;
    float x = 0, y = 0;
    d.ToPixels(t.targetX, t.targetY, x, y);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (d.touchActive) continue;
      d.touchActive = true;
      d.touchId = t.identifier;
      if (d.callbacks.onPointerDown) d.callbacks.onPointerDown(x, y);
    } else if (d.touchActive && t.identifier == d.touchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        if (d.callbacks.onPointerMove) d.callbacks.onPointerMove(x, y);
      } else {
        // Both touchend and touchcancel come here, so a touch the system interrupts still ends
        // with a pointer up and frees the pointer for the next finger.
        d.touchActive = false;
        if (d.callbacks.onPointerUp) d.callbacks.onPointerUp(x, y);
      }
    }
  }
  // Handled: the browser neither scrolls nor zooms, nor makes mouse events of the touch.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  float x = 0, y = 0;
  d.ToPixels(e->targetX, e->targetY, x, y);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      // Only the main button presses and lifts the pointer; moves are reported whether or not a
      // button is down.
      if (e->button == 0 && d.callbacks.onPointerDown) d.callbacks.onPointerDown(x, y);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button == 0 && d.callbacks.onPointerUp) d.callbacks.onPointerUp(x, y);
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (d.callbacks.onPointerMove) d.callbacks.onPointerMove(x, y);
      break;
    default: break;
  }
  return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  if (e->repeat || !d.callbacks.onKeyDown) return EM_FALSE;
  d.callbacks.onKeyDown(e->key);
  return EM_FALSE;  // the browser keeps its own keys (reload, full screen)
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  if (e->hidden && d.callbacks.onHidden) d.callbacks.onHidden();
  if (!e->hidden && d.callbacks.onShown) d.callbacks.onShown();
  return EM_FALSE;
}

// Handled (true): emscripten then calls preventDefault, without which the browser never gives
// the context back.
EM_BOOL OnContextLost(int, const void*, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  if (d.callbacks.onContextLost) d.callbacks.onContextLost();
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  // Made current before the callback runs, since the callback has to create its GL objects anew in
  // this context.
  emscripten_webgl_make_context_current(d.context);
  // A restored context has none of the extensions it had; emscripten enables its own again.
  EM_ASM({
    const c = GL.contexts[$0];
    if (c) { c.initExtensionsDone = false; GL.initExtensions(c); }
  }, d.context);
  if (d.callbacks.onContextRestored) d.callbacks.onContextRestored();
  return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
  auto& d = *static_cast<Canvas::Impl*>(user);
  // A window resize that leaves the drawable size as it was is not reported.
  if (d.Fit() && d.callbacks.onResize) d.callbacks.onResize(d.width, d.height);
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<Canvas> Canvas::Create(const std::string& selector, std::string* error) {
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<Canvas> c(new Canvas());
  c->impl_ = std::make_unique<Impl>();
  Impl& d = *c->impl_;
  d.selector = selector;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;  // the page behind never shows through the sky
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;  // as the desktop window: the backend decides its own resolution
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  d.context = emscripten_webgl_create_context(selector.c_str(), &attrs);
  // Emscripten returns zero or a negative error code on failure; the destructor then finds no
  // context to destroy.
  if (d.context <= 0) {
    if (error) *error = "the browser gave no WebGL2 context for " + selector + " (code " + std::to_string(d.context) + ")";
    return nullptr;
  }
  emscripten_webgl_make_context_current(d.context);
  // Fit never yields less than 1, so zeros make its first comparison differ and the canvas is
  // sized even if it should be 1 by 1.
  d.width = d.height = 0;
  d.Fit();
  const char* s = selector.c_str();
  emscripten_set_touchstart_callback(s, &d, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(s, &d, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(s, &d, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(s, &d, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(s, &d, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(s, &d, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(s, &d, EM_TRUE, OnMouse);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &d, EM_FALSE, OnResize);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &d, EM_FALSE, OnKey);
  emscripten_set_visibilitychange_callback(&d, EM_FALSE, OnVisibility);
  emscripten_set_webglcontextlost_callback(s, &d, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(s, &d, EM_FALSE, OnContextRestored);
  return c;
}

Canvas::~Canvas() {
  if (!impl_) return;
  const char* s = impl_->selector.c_str();
  // A null handler unregisters the earlier one. All go before the context and Impl do, or a later
  // event would reach freed memory.
  emscripten_set_touchstart_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(s, nullptr, EM_TRUE, nullptr);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextlost_callback(s, nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextrestored_callback(s, nullptr, EM_FALSE, nullptr);
  if (impl_->context > 0) emscripten_webgl_destroy_context(impl_->context);
}

// Replaces the whole set: a callback left empty in the new one is no longer called.
void Canvas::SetCallbacks(CanvasCallbacks callbacks) { impl_->callbacks = std::move(callbacks); }

void Canvas::drawableSize(int& width, int& height) const {
  width = impl_->width;
  height = impl_->height;
}

std::string Canvas::glDescription() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    // glGetString may return null, as on a lost context, and a std::string cannot be built from
    // that.
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

void Vibrate(int milliseconds) {
  EM_ASM({
    if (navigator.vibrate) navigator.vibrate($0);
  }, milliseconds);
}

}  // namespace engine::web
