#pragma once
// The course of the day as the game sees it: an entry on the start screen, and a level played apart
// from the main ones. Its points go to a best of its own, keyed by its seed; the stored level, scene
// and points of the main levels are neither read for it nor written by it, and leaving it (continue
// on its win screen) goes back to the stored level.
//
// The program owns the rest: it sets `today` when it can prove a course (a window on the desktop),
// takes `requested`, generates and proves the course in the background, and opens it with `playing`
// set. Until then the entry says what is going on in `status`.
#include <cstdint>
#include <string>

namespace Dravent {

class CourseOfTheDay {
 public:
  static inline uint64_t today = 0;     // the seed of today's course; 0: none is offered (the entry hides)
  static inline bool requested = false; // the entry was tapped, and the program has not yet taken it
  static inline uint64_t playing = 0;   // the seed of the course being played; 0 while the main levels play
  static inline std::string status;     // shown on the entry while the course is being made; empty: none

  // The stored key of a course's best points.
  static std::string BestKey(uint64_t seed) { return "CourseBest" + std::to_string(seed); }
  // What the entry reads: its name, today's best when there is one, or the status.
  static std::string EntryText();
  // The entry's tap: asks the program for today's course (once; more taps wait for it).
  static void Request();
  // Back to the main levels: the loader opens the stored level.
  static void Leave();
};

}  // namespace Dravent
