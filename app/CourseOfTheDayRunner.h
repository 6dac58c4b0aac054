#pragma once
// The course of the day in a window: the program's half of game/course/CourseOfTheDay.h.
//
// The start screen's entry asks; this makes and proves today's course in a child process, the
// program itself run as `deflect --course SEED --out FILE` (a window's process has loaded the game,
// so it cannot fork a worker that plays on clean state), and polls it between frames so that the
// window keeps drawing. When the child is done, the build list is read again from a folder that
// mirrors the assets folder with the course in it, and the course opens.
#include <iosfwd>
#include <memory>

#include "app/Options.h"

namespace deflect {

struct Startup;

class CourseOfTheDayRunner {
 public:
  CourseOfTheDayRunner();
  ~CourseOfTheDayRunner();
  // Offers today's course (the local date's seed) on the start screen.
  void Offer(const AppOptions& options);
  // Between drawn frames: takes the entry's request, follows the child, opens the course.
  void Poll(Startup& startup, std::ostream& err);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace deflect
