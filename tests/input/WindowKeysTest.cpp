// The window's keys and focus as they reach the program: in the names an input script gives
// them, so that nothing of SDL passes the platform's seam. Real SDL events through a real
// (hidden, offscreen) window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/platform/Window.h"

namespace {

SDL_Event Key(SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(WindowKeys, KeysAndTheFocusArriveInTheInputScriptsNames) {
  std::string error;
  // Kept for the life of the process, as the other windowed tests keep theirs: closing it unloads
  // the system's GL driver, whose own allocations the leak check then cannot tell from ours.
  static engine::Window* window = engine::Window::Create(64, 64, "keys", /*hidden=*/true, &error).release();
  ASSERT_TRUE(window) << error;
  engine::WindowCallbacks callbacks;
  std::vector<std::string> keys;
  callbacks.onKey = [&](const std::string& key) { keys.push_back(key); };
  window->PollEvents(callbacks);  // whatever the driver said about the new window
  keys.clear();

  // A key held down repeats; a key the game has no use for, and the focus coming back, are not
  // reported.
  std::vector<SDL_Event> events = {Key(SDLK_ESCAPE), Key(SDLK_p), Key(SDLK_p, /*repeat=*/true), Key(SDLK_a),
                                   Key(SDLK_r), Key(SDLK_F12), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                                   WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)};
  for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  EXPECT_TRUE(window->PollEvents(callbacks));
  EXPECT_EQ(keys, (std::vector<std::string>{"escape", "p", "r", "f12", "focus-lost"}));
}

}  // namespace
