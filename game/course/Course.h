#pragma once
// A generated course: the plan of a level (its ring, its encounters along the road, its look) from a
// seed and a difficulty, the rules that keep a plan playable, and the scene file that a level author
// would have written for it.
//
// Everything here is integer arithmetic on a random source of its own (splitmix64), so that a seed
// gives the same plan, and the same file byte for byte, on every platform and standard library.
// Positions are kept in tenths of a unit; the file shows them as decimals.
//
// The plan's model of a turret, shared by the generator and the rules: it fires while the runner
// is within its reach, from `dist` units (plus the 2 the runner's point looks ahead) before its muzzle
// until the runner passes its stop trigger (at the turret; 3 units before it for a gantry). That
// stretch of road is its burst window. Between two windows the ring must turn from one colour's
// shield to the next: the rules ask for a gap that grows with the turn, and let two windows overlap
// only a little, on the harder courses.
#include <cstdint>
#include <string>
#include <vector>

namespace Dravent {

// splitmix64: small, fast and the same everywhere.
class CourseRandom {
 public:
  explicit CourseRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A whole number in [lo, hi], both included.
  int Range(int lo, int hi);
  // True in `percent` of draws out of 100.
  bool Percent(int percent) { return Range(0, 99) < percent; }

 private:
  uint64_t state_;
};

// The difficulty knob: 1 (gentle) to 3 (hard).
inline constexpr int kMinCourseDifficulty = 1;
inline constexpr int kMaxCourseDifficulty = 3;
inline constexpr int kDefaultCourseDifficulty = 2;

enum class PieceKind {
  RoadTurret,    // a turret in the road: break it or die on it
  SideTurret,    // a turret beside the road (x = ±6): it can be passed
  MannedTurret,  // a turret with its man, beside the road
  WallGantry,    // a brick wall, its gantry 2 units behind
  StagedGantry,  // a staged wall, its gantry (manned or not) 2 units behind
  Gate,          // a gate of bars with its switch, its gantry 8 units behind
  Toll,          // takes the shield in front, for the rest of the level
};

// One encounter of the course.
struct Piece {
  PieceKind kind = PieceKind::RoadTurret;
  int z = 0;           // tenths of a unit: the turret's place, or the wall's, the gate's, the toll's
  int x = 0;           // tenths: the turret's side (±60), or 0
  int colour = -1;     // index into the ring; -1 for a toll
  int dist = 0;        // whole units: the turret's reach
  int toBreak = 0;     // returns that break a road turret (0: the template's own)
  bool manned = false; // a staged wall's gantry with its man
};

// Living scenery beside the road, which the course never touches.
struct Extra {
  enum class Kind { FlockRight, FlockLeft, Pond, Beacons } kind = Kind::FlockRight;
  int z = 0;      // tenths
  int x = 0;      // tenths: a pond's side and distance
  int speed = 0;  // a pond's boat: hundredths of its way a second
};

struct CoursePlan {
  uint64_t seed = 0;
  int difficulty = kDefaultCourseDifficulty;
  int candidate = 0;                // which candidate of the seed this is (0 first)
  std::vector<std::string> ring;    // colour files, "colors/Red.json", the first facing forward
  std::vector<Piece> pieces;        // in the order of the road
  std::vector<Extra> extras;        // flocks, a pond, beacons
  int look = 0;                     // index into CourseLooks()
  int finishZ = 0;                  // tenths: the finish line
};

// The turret's burst window along the road, in tenths: [from, to].
struct Window {
  int from = 0;
  int to = 0;
};
// Where the piece's turret fires from and until; a toll has none (false).
bool BurstWindow(const Piece& piece, Window& window);
// The z of the piece's turret (the gantry's for a wall or a gate), in tenths.
int TurretZ(const Piece& piece);

// Steps round a ring of n shields from colour a to colour b, the short way.
int RingSteps(int a, int b, int n);

// The rules a course is held to at a difficulty, in tenths of a unit where they are lengths.
struct CourseRules {
  int minGap = 0;          // between one burst window's end and the next one's start; below 0 the
                           // windows may overlap that much when the colour stays
  int gapPerStep = 0;      // more gap for every ring step the next colour is from the last
  int minApart = 120;      // between two pieces' places, so that nothing stands in another
  int tollBefore = 80;     // a toll stands at least this far before the next window (the bot looks 8 ahead)
  int tollAfter = 40;      // and this far after the last
  int minPieces = 0;       // encounters with a turret
  int maxPieces = 0;
};
CourseRules RulesFor(int difficulty);

// Every rule the plan breaks, one line each ("Turret3 and Gantry2: bursts overlap by 4.5 units");
// empty when it keeps them all.
std::vector<std::string> CheckCourse(const CoursePlan& plan);

// The plan of candidate `candidate` of a seed: the same for the same three numbers. Its rules hold
// (the generator draws again until they do).
CoursePlan GenerateCourse(uint64_t seed, int difficulty, int candidate = 0);

// The scene file of the plan, written as the shipped levels are: templates and overrides, one
// object a line where it fits. Named "Course<seed>".
std::string CourseSceneText(const CoursePlan& plan);

// The plan read back from a scene file's text (its ring, its course pieces, its finish), so that
// the rules can be checked on a file; false with the reason in error when it is not such a file.
bool ReadCoursePlan(const std::string& sceneText, CoursePlan& plan, std::string* error);

// The seed of the course of the day for a date: the same on every device.
uint64_t CourseOfTheDaySeed(int year, int month, int day);

// The names of the pieces in the file: "Turret3", "Gantry2", ... by order of kind.
std::vector<std::string> PieceNames(const CoursePlan& plan);

}  // namespace Dravent
