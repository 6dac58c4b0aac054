#pragma once
// Routines: per-behaviour C++20 coroutines that wait for the next frame or for
// a number of seconds of game time.
//
//   Routine Blink() { for (;;) { Flip(); co_await WaitForSeconds(0.5f); } }
//   StartRoutine(Blink());
//
// A routine is resumed by the frame loop after the per-frame steps. It ends
// when its body returns, when it is stopped, or when its behaviour is destroyed
// or its object deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

using RoutineId = uint64_t;

class Routine {
 public:
  struct promise_type {
    double resumeAt = 0.0;  // game time at which a timed wait ends
    bool waitFrame = false;
    long frameWaited = -1;  // frame in which a next-frame wait began

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using HandleType = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(HandleType h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  HandleType Release() { return std::exchange(h_, {}); }

 private:
  HandleType h_{};
};

// co_await NextFrame(): resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await WaitForSeconds(s): resume in the first frame at least s seconds of game time later.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
