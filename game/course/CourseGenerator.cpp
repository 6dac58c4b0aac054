#include <algorithm>
#include <cstdlib>

#include "game/course/Course.h"
#include "game/course/CourseLooks.h"

namespace Dravent {
namespace {

// The colours of the game, in the order of their ids.
constexpr const char* kColourFiles[] = {"colors/Red.json",    "colors/Blue.json",   "colors/Green.json",
                                        "colors/Yellow.json", "colors/Purple.json", "colors/Orange.json",
                                        "colors/Cyan.json"};

// One stream per (seed, difficulty, candidate, attempt): a later candidate is a new course, not a
// shifted copy of the one before.
uint64_t StreamSeed(uint64_t seed, int difficulty, int candidate, int attempt) {
  CourseRandom mix(seed);
  uint64_t s = mix.Next();
  s ^= CourseRandom(static_cast<uint64_t>(difficulty) * 0x100000001ull + static_cast<uint64_t>(candidate)).Next();
  s ^= CourseRandom(static_cast<uint64_t>(attempt) + 0xD1B54A32D192ED03ull).Next();
  return s;
}

int RoundUpToUnit(int tenths) { return (tenths + 9) / 10 * 10; }

// How often each kind comes, by difficulty (a hundred in all).
PieceKind DrawKind(CourseRandom& rng, int difficulty, bool first, PieceKind last) {
  if (first) return rng.Percent(50) ? PieceKind::RoadTurret : PieceKind::SideTurret;
  struct Weights {
    int road, side, manned, wall, staged, gate;
  };
  static constexpr Weights kWeights[] = {
      {30, 40, 0, 30, 0, 0}, {20, 20, 15, 20, 15, 10}, {20, 15, 15, 15, 20, 15}};
  for (;;) {
    const Weights& w = kWeights[difficulty - 1];
    int roll = rng.Range(0, 99);
    PieceKind kind = PieceKind::Gate;
    if ((roll -= w.road) < 0) kind = PieceKind::RoadTurret;
    else if ((roll -= w.side) < 0) kind = PieceKind::SideTurret;
    else if ((roll -= w.manned) < 0) kind = PieceKind::MannedTurret;
    else if ((roll -= w.wall) < 0) kind = PieceKind::WallGantry;
    else if ((roll -= w.staged) < 0) kind = PieceKind::StagedGantry;
    // Two gates in a row read as one long gate; walls likewise.
    if (kind == last && (kind == PieceKind::Gate || kind == PieceKind::WallGantry || kind == PieceKind::StagedGantry))
      continue;
    return kind;
  }
}

int DrawReach(CourseRandom& rng, PieceKind kind, int difficulty) {
  switch (kind) {
    case PieceKind::RoadTurret: return difficulty == 1 ? rng.Range(15, 18) : difficulty == 2 ? rng.Range(13, 15) : rng.Range(12, 14);
    case PieceKind::SideTurret: return difficulty == 1 ? rng.Range(13, 14) : difficulty == 2 ? rng.Range(12, 14) : rng.Range(11, 13);
    case PieceKind::MannedTurret: return rng.Range(11, 13);
    case PieceKind::Gate: return rng.Range(13, 14);
    default: return difficulty == 1 ? rng.Range(13, 18) : rng.Range(12, 13);
  }
}

CoursePlan Draw(CourseRandom& rng, uint64_t seed, int difficulty, int candidate) {
  CoursePlan plan;
  plan.seed = seed;
  plan.difficulty = difficulty;
  plan.candidate = candidate;
  plan.look = rng.Range(0, static_cast<int>(CourseLooks().size()) - 1);
  const CourseRules rules = RulesFor(difficulty);

  const int n = difficulty == 1 ? 3 : difficulty == 2 ? rng.Range(3, 4) : rng.Range(4, 5);
  std::vector<int> colours = {0, 1, 2, 3, 4, 5, 6};
  for (int i = static_cast<int>(colours.size()) - 1; i > 0; --i) std::swap(colours[i], colours[rng.Range(0, i)]);
  for (int i = 0; i < n; ++i) plan.ring.push_back(kColourFiles[colours[i]]);

  const int turrets = rng.Range(rules.minPieces, rules.maxPieces);
  // Tolls: one near the end always; a harder course takes one more shield halfway.
  const int tolls = difficulty == 1 ? 1 : n == 5 ? 2 : rng.Range(1, 2);
  const int midToll = tolls > 1 ? rng.Range(turrets / 2, turrets - 2) : -1;

  std::vector<int> available;  // the colours still on the ring and not yet given to a toll
  for (int i = 0; i < n; ++i) available.push_back(i);
  int prevColour = 0, prevTo = 0, prevZ = -1000, fromFloor = 0;
  PieceKind last = PieceKind::Toll;
  for (int i = 0; i < turrets; ++i) {
    Piece p;
    p.kind = DrawKind(rng, difficulty, i == 0, last);
    p.dist = DrawReach(rng, p.kind, difficulty);
    if (i == 0 && difficulty == 1) {
      p.colour = 0;
    } else {
      // Gentle courses keep turns short more often.
      const int keepNear = difficulty == 1 ? 70 : difficulty == 2 ? 45 : 25;
      std::vector<int> near;
      for (int c : available)
        if (RingSteps(c, prevColour, n) <= 1) near.push_back(c);
      const std::vector<int>& from = rng.Percent(keepNear) && !near.empty() ? near : available;
      p.colour = from[static_cast<size_t>(rng.Range(0, static_cast<int>(from.size()) - 1))];
    }
    const int steps = RingSteps(prevColour, p.colour, n);
    int wantFrom = i == 0 ? rng.Range(4, 10) * 10
                          : prevTo + rules.minGap + rules.gapPerStep * steps + rng.Range(0, difficulty == 1 ? 60 : 40);
    wantFrom = RoundUpToUnit(std::max(wantFrom, fromFloor));
    p.z = wantFrom + (p.dist + 2) * 10;  // the turret's place, before the kind moves the piece
    if (p.kind == PieceKind::WallGantry || p.kind == PieceKind::StagedGantry) p.z -= 20;
    if (p.kind == PieceKind::Gate) p.z -= 80;
    if (p.z - prevZ < rules.minApart) p.z = prevZ + rules.minApart;
    if (p.kind == PieceKind::SideTurret || p.kind == PieceKind::MannedTurret) p.x = rng.Percent(50) ? -60 : 60;
    if (p.kind == PieceKind::Gate) p.x = rng.Percent(50) ? -15 : 0;
    if (p.kind == PieceKind::RoadTurret)
      p.toBreak = difficulty == 1 ? rng.Range(1, 2) : difficulty == 2 ? 2 : rng.Range(2, 3);
    if (p.kind == PieceKind::StagedGantry) p.manned = difficulty > 1 && rng.Percent(50);
    Window w;
    BurstWindow(p, w);
    plan.pieces.push_back(p);
    prevColour = p.colour, prevTo = std::max(prevTo, w.to), prevZ = p.z, last = p.kind;

    if (i == midToll || i == turrets - 1) {
      Piece toll;
      toll.kind = PieceKind::Toll;
      toll.z = std::max(RoundUpToUnit(prevTo + rules.tollAfter + rng.Range(0, 30)), prevZ + rules.minApart);
      plan.pieces.push_back(toll);
      prevZ = toll.z;
      fromFloor = toll.z + rules.tollBefore;
      // The shield the player gives: any colour, as long as one is left for each kind still to come.
      available.erase(available.begin() + rng.Range(0, static_cast<int>(available.size()) - 1));
      last = PieceKind::Toll;
    }
  }
  plan.finishZ = RoundUpToUnit(prevZ + rng.Range(80, 120));

  // Living scenery: a flock or two, perhaps a pond with its boat, a pair of beacons.
  const int flocks = rng.Range(1, 2);
  for (int f = 0; f < flocks; ++f) {
    Extra e;
    e.kind = rng.Percent(50) ? Extra::Kind::FlockRight : Extra::Kind::FlockLeft;
    e.z = RoundUpToUnit(rng.Range(20, plan.finishZ / 10 - 60) * 10 * (f + 1) / flocks);
    plan.extras.push_back(e);
  }
  if (rng.Percent(60)) {
    Extra e;
    e.kind = Extra::Kind::Pond;
    // One draw a statement: the operands of one expression may be evaluated in either order, and
    // compilers differ, so two draws in one would give two courses for one seed.
    const int side = rng.Percent(50) ? -1 : 1;
    e.x = side * rng.Range(15, 18) * 10;
    e.z = RoundUpToUnit(rng.Range(50, plan.finishZ / 10 - 40) * 10);
    e.speed = rng.Range(25, 40);
    plan.extras.push_back(e);
  }
  if (rng.Percent(60)) {
    Extra e;
    e.kind = Extra::Kind::Beacons;
    e.z = RoundUpToUnit(rng.Range(30, plan.finishZ / 10 - 30) * 10);
    // The posts stand at x = ±6, where the side turrets do.
    const bool clear = std::none_of(plan.pieces.begin(), plan.pieces.end(),
                                    [&](const Piece& p) { return p.x != 0 && std::abs(p.z - e.z) < 80; });
    if (clear) plan.extras.push_back(e);
  }
  return plan;
}

}  // namespace

CoursePlan GenerateCourse(uint64_t seed, int difficulty, int candidate) {
  difficulty = std::clamp(difficulty, kMinCourseDifficulty, kMaxCourseDifficulty);
  CoursePlan plan;
  // The drawing keeps the rules by construction nearly always; a draw that breaks one (a toll
  // squeezed between two bursts) is thrown away and drawn again from the next stream.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    CourseRandom rng(StreamSeed(seed, difficulty, candidate, attempt));
    plan = Draw(rng, seed, difficulty, candidate);
    if (CheckCourse(plan).empty()) return plan;
  }
  return plan;
}

}  // namespace Dravent
