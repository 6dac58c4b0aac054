#pragma once
// The pointer as game code sees it: the primary button (mouse button 0, or the
// first finger on a touch screen), its edges in this frame, and its position.
//
// Game code reads positions in pixels with the origin at the BOTTOM-left (y up),
// the convention of Camera::ScreenPointToRay. The feeding side (SDL, a script)
// passes window pixels with the origin at the TOP-left, SDL's convention; the
// flip happens here, once.
#include "engine/math/Vec3.h"

namespace engine {

class Input {
 public:
  // ---- Reading (game code) ----

  // True in the frame in which the button went down. Only button 0 (primary) exists.
  static bool GetMouseButtonDown(int button) { return button == 0 && down_; }
  // True in the frame in which the button went up.
  static bool GetMouseButtonUp(int button) { return button == 0 && up_; }
  // True while the button is held (after this frame's events).
  static bool GetMouseButton(int button) { return button == 0 && held_; }
  // Pointer position in pixels, origin bottom-left, z = 0.
  static Vec3 mousePosition() { return {x_, static_cast<float>(height_) - y_, 0.0f}; }
  // Screen width in pixels.
  static int screenWidth() { return width_; }
  // Screen height in pixels.
  static int screenHeight() { return height_; }

  // ---- Feeding (the frame loop, SDL, scripts) ----

  // Starts a frame: forgets the down and up edges of the last one.
  static void BeginFrame() { down_ = up_ = false; }
  // Primary press at window pixels (origin top-left). A press while held is ignored.
  static void OnPointerDown(float x, float y);
  // Pointer moved to window pixels (origin top-left), pressed or not.
  static void OnPointerMove(float x, float y);
  // Primary release at window pixels (origin top-left). A release while not held is ignored.
  static void OnPointerUp(float x, float y);
  // Size of the screen (drawable area) in pixels, at least 1 by 1: the program's
  // one screen size, which the cameras read too.
  static void SetScreenSize(int width, int height);
  // Translates one SDL_Event (passed as a pointer to it, so this header needs no SDL).
  // Defined by the platform layer (deflect_platform), which alone links SDL.
  // Mouse and touch both feed the primary pointer; the mouse events that SDL makes
  // up from touches, and the touches it makes up from the mouse, are ignored so a
  // tap is never counted twice.
  static void HandleSdlEvent(const void* sdlEvent);
  // Back to no press, pointer at the origin; the screen size is kept (tests, scene restarts).
  static void Reset();

 private:
  static inline bool down_ = false;
  static inline bool up_ = false;
  static inline bool held_ = false;
  static inline float x_ = 0.0f;  // window pixels, origin top-left
  static inline float y_ = 0.0f;
  static inline int width_ = 1080;
  static inline int height_ = 1920;
  static inline bool touchActive_ = false;    // a finger owns the primary pointer
  static inline long long touchFinger_ = 0;   // that finger's SDL id
  friend struct InputSdlAccess;
};

}  // namespace engine
