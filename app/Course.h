#pragma once
// deflect --course SEED: a generated course (game/course), proven by the bot before anyone plays it.
//
// The proof plays each candidate headless, as `deflect --bot P --scene FILE --display-hz H --seed S`
// would, in worker processes forked from this one before it has loaded anything (the game keeps
// global state): the expert over a few seeds at 30, 60 and 120 Hz, then the casual player. The
// expert must win every run; the casual player's wins must fall in the band of the difficulty. The
// first loss that decides the verdict ends the proof, so a bad candidate costs little; a rejected
// candidate gives way to the seed's next one.
//
// The course file is played from a folder of its own that mirrors the assets folder (links to its
// templates, colours, materials and build list), since a scene's names are relative to the folder
// that holds it; the folder is removed at the end.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

namespace deflect {

// One run of the proof.
struct ProofRun {
  std::string profile;
  int hz = 60;
  uint64_t seed = 1;
};

// The runs of a proof, in the order they are played: the expert's first.
const std::vector<ProofRun>& ProofRuns();

// The casual player's wins that a course of this difficulty must get out of `runs`: [low, high].
struct CasualBand {
  int low = 0;
  int high = 0;
};
CasualBand CasualBandFor(int difficulty, int runs);

// Where a proof stands after some runs: still open, passed or failed (and why).
struct ProofVerdict {
  enum class State { Open, Passed, Failed } state = State::Open;
  std::string why;
  int expertWins = 0, expertRuns = 0, casualWins = 0, casualRuns = 0;
};
// The verdict from the outcomes (won or not) of the first runs of ProofRuns(), in order.
ProofVerdict JudgeProof(const std::vector<bool>& won, int difficulty);

// The arguments of one proof run, as the program's command line: what a desktop worker plays, and
// what a browser's proof instance is started with.
std::vector<std::string> ProofRunArguments(const ProofRun& run, const std::string& scene);

// The file name of a seed's course inside a scenes folder: "Course<seed>.json".
std::string CourseFileName(uint64_t seed);

// A proof taken one run at a time, so that whoever plays the runs (worker processes here, a page's
// background instance in a browser) keeps the same order, verdicts and candidates: the seed's
// candidates in turn, each played through ProofRuns() until JudgeProof decides, at most
// `maxCandidates`.
class CourseProof {
 public:
  CourseProof(uint64_t seed, int difficulty, int maxCandidates = 12);
  // True once a candidate passed or the last one failed.
  bool done() const { return done_; }
  bool passed() const { return passed_; }
  // The candidate in play (or the one that passed) and its scene file.
  int candidate() const { return candidate_; }
  const std::string& text() const { return text_; }
  // The run to play next on text(); only while not done.
  const ProofRun& next() const { return ProofRuns()[won_.size()]; }
  // The outcome of next(); writes a line to err when it decides the candidate.
  void Record(bool won, std::ostream& err);
  // The verdict on the candidate in play, or on the last one.
  const ProofVerdict& verdict() const { return verdict_; }
  int runs() const { return runs_; }
  uint64_t seed() const { return seed_; }
  // The scene's file name inside the assets folder's scenes (CourseFileName).
  std::string fileName() const;

 private:
  void Generate();
  uint64_t seed_;
  int difficulty_;
  int maxCandidates_;
  int candidate_ = 0;
  std::string text_;
  std::vector<bool> won_;
  ProofVerdict verdict_;
  int runs_ = 0;
  bool done_ = false, passed_ = false;
};

// Whether a summary line is of a won run.
bool SummaryWon(const std::string& line);

// A folder that mirrors an assets folder, for playing a scene file kept outside it. Removed when
// the object goes.
class CourseFolder {
 public:
  CourseFolder() = default;
  ~CourseFolder();
  CourseFolder(const CourseFolder&) = delete;
  CourseFolder& operator=(const CourseFolder&) = delete;
  // Makes the mirror of assetsDir; false with the reason in error.
  bool Make(const std::string& assetsDir, std::string* error);
  // Writes a scene file into the mirror's scenes folder; returns its name inside the mirror.
  bool Write(const std::string& name, const std::string& text, std::string* error);
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// The result of generating and proving the course of a seed.
struct ProvenCourse {
  bool ok = false;
  std::string text;       // the scene file
  int candidate = 0;      // the seed's candidate that passed
  ProofVerdict verdict;
  int runs = 0;           // every run played, over every candidate
  double cpuSeconds = 0;  // of the worker processes
  double wallSeconds = 0;
};
// Generates the seed's candidates in turn and proves each (at most `maxCandidates`) in `folder`.
ProvenCourse ProveCourse(uint64_t seed, int difficulty, CourseFolder& folder, const AppOptions& base,
                         std::ostream& err, int maxCandidates = 12);

// deflect --course SEED [--difficulty D] [--out FILE]: writes the proven file, or opens it.
int RunCourse(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace deflect
