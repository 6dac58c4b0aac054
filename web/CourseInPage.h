#pragma once
// The course of the day in a page: the browser's half of game/course/CourseOfTheDay.h, as
// app/CourseOfTheDayRunner is a desktop window's.
//
// The page has no processes to fork, and the game's state is global, so each run of the proof is
// played by a second instance of this same program in a Web Worker: the page hands the worker the
// compiled module, the downloaded data and the course's scene file, and the worker's main plays
// the run as `deflect --bot P --scene FILE --display-hz H --seed S --headless --autoplay` would on
// the desktop, then posts the summary line back. One worker a run, each a fresh instance, so no run
// sees what another left behind. The page's own instance keeps drawing meanwhile; it takes the
// runs in the order of the desktop's proof (app/Course.h's CourseProof: the same runs, verdicts
// and candidates), and when a candidate passes, the start screen's entry offers it.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/Options.h"

namespace deflect {
struct Startup;
}

namespace deflect_web {

// Whether this instance is a proof run's (started in a worker by the page).
bool InProofWorker();
// The proof run of a worker: writes the scene file the page handed over into the assets folder,
// plays the run the arguments ask for and posts its summary line to the page. Returns the run's
// exit code.
int PlayProofRun(deflect::AppOptions options, const std::string& assetsDir);

// The page: starts proving the course of `seed` (today's, or --course's) in the background; the
// start screen's entry says that it is being made until it is offered, or that there is none.
void OfferCourse(uint64_t seed, int difficulty, const std::string& assetsDir);
// Between drawn frames: opens the offered course when the entry asks for it.
void PollCourse(deflect::Startup& startup);
// Where the proof stands, as JSON for the page's figures: "none" (nothing offered), "proving",
// "offered" or "given up", with the candidate, the runs played, the verdict lines and the time.
std::string CourseFigures();
// The scene file of the offered course; empty until one passed.
const std::string& OfferedCourseText();

}  // namespace deflect_web
