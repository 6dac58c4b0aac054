/*
 * Turns pointer events into a held state and two edges that stay set until BeginFrame or Reset
 * clears them, so a press and release within one frame both show.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::OnPointerDown(float x, float y) {
  x_ = x;
  y_ = y;
  if (held_) return;
  held_ = true;
  down_ = true;
}

void Input::OnPointerMove(float x, float y) {
  x_ = x;
  y_ = y;
}

void Input::OnPointerUp(float x, float y) {
  x_ = x;
  y_ = y;
  if (!held_) return;
  held_ = false;
  up_ = true;
}

void Input::SetScreenSize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void Input::Reset() {
  down_ = up_ = held_ = false;
  x_ = y_ = 0.0f;
  touchActive_ = false;
  touchFinger_ = 0;
}

}  // namespace engine
