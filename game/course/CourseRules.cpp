/*
 * Checks a course plan against the rules of its difficulty and supplies the arithmetic behind
 * them, with positions in tenths of a unit along z. CheckCourse takes its limits from RulesFor,
 * has BurstWindow turn each turret into the stretch where it fires, and compares neighbouring
 * stretches with the turns RingSteps counts. What it finds comes back as sentences that name
 * pieces through PieceNames. The random generator and the date seed stand apart from this check.
 */
#include <algorithm>
#include <cstdlib>
#include <set>

#include "game/course/Course.h"

namespace Dravent {

// The state moves on by a fixed step and the result is a scrambled copy of it, so the nth draw
// depends only on the starting state and n. Changing a constant or a shift changes what a given
// seed produces.
uint64_t CourseRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both ends can come up: Range(70, 160) has a span of 91. When hi is not above lo no draw is made,
// so the sequence does not move on.
int CourseRandom::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int>(Next() % span);
}

// Takes the shorter way round: from 0 to 4 on a ring of 5, d is 4 and the result is 1. CheckCourse
// can pass an empty ring, and the first line keeps that from dividing by zero.
int RingSteps(int a, int b, int n) {
  if (n <= 0) return 0;
  const int d = std::abs(a - b) % n;
  return std::min(d, n - d);
}

// ReadCoursePlan refuses a gantry that stands anywhere else, so a changed offset makes scenes
// written earlier unreadable.
int TurretZ(const Piece& piece) {
  switch (piece.kind) {
    case PieceKind::WallGantry:
    case PieceKind::StagedGantry: return piece.z + 20;
    case PieceKind::Gate: return piece.z + 80;
    default: return piece.z;
  }
}

// The piece's dist is in whole units, hence the factor of 10. A road turret at z 1000 with dist 14
// fires from 840 to 1000; a wall gantry there has its turret at 1020 and fires from 860 to 990. A
// toll leaves window untouched.
bool BurstWindow(const Piece& piece, Window& window) {
  if (piece.kind == PieceKind::Toll) return false;
  const bool gantry = piece.kind == PieceKind::WallGantry || piece.kind == PieceKind::StagedGantry ||
                      piece.kind == PieceKind::Gate;
  const int turret = TurretZ(piece);
  window.from = turret - (piece.dist + 2) * 10;
  window.to = gantry ? turret - 30 : turret;
  return true;
}

CourseRules RulesFor(int difficulty) {
  CourseRules r;
  switch (std::clamp(difficulty, kMinCourseDifficulty, kMaxCourseDifficulty)) {
    case 1:
      r.minGap = 70, r.gapPerStep = 20, r.minPieces = 8, r.maxPieces = 9;
      break;
    case 2:
      r.minGap = 40, r.gapPerStep = 20, r.minPieces = 10, r.maxPieces = 11;
      break;
    default:
      r.minGap = 30, r.gapPerStep = 25, r.minPieces = 12, r.maxPieces = 13;
      break;
  }
  return r;
}

namespace {

// The sign is written apart because -5 / 10 is 0 and would lose it: -5 gives "-0.5", 96 gives
// "9.6", 30 gives "3".
std::string Units(int tenths) {
  const int a = std::abs(tenths);
  return (tenths < 0 ? "-" : "") + std::to_string(a / 10) + (a % 10 ? "." + std::to_string(a % 10) : "");
}

}  // namespace

std::vector<std::string> CheckCourse(const CoursePlan& plan) {
  std::vector<std::string> broken;
  const CourseRules rules = RulesFor(plan.difficulty);
  const int n = static_cast<int>(plan.ring.size());
  if (n < 3 || n > 5) broken.push_back("the ring has " + std::to_string(n) + " colours, not 3 to 5");
  if (std::set<std::string>(plan.ring.begin(), plan.ring.end()).size() != plan.ring.size())
    broken.push_back("the ring names a colour twice");
  const std::vector<std::string> names = PieceNames(plan);

  int turrets = 0;
  for (size_t i = 0; i < plan.pieces.size(); ++i) {
    const Piece& p = plan.pieces[i];
    if (p.kind != PieceKind::Toll) {
      ++turrets;
      if (p.colour < 0 || p.colour >= n) broken.push_back(names[i] + ": its colour is not on the ring");
    }
    // Neighbours are compared in list order, so the plan must list its pieces by rising z.
    if (i > 0 && p.z - plan.pieces[i - 1].z < rules.minApart)
      broken.push_back(names[i - 1] + " and " + names[i] + ": " + Units(p.z - plan.pieces[i - 1].z) +
                       " units apart, less than " + Units(rules.minApart));
    if (plan.finishZ - TurretZ(p) < 80) broken.push_back(names[i] + ": less than 8 units before the finish");
  }
  if (turrets < rules.minPieces || turrets > rules.maxPieces)
    broken.push_back(std::to_string(turrets) + " turrets, not " + std::to_string(rules.minPieces) + " to " +
                     std::to_string(rules.maxPieces) + " for difficulty " + std::to_string(plan.difficulty));

  // Bursts in the order they begin: each must leave the ring time to turn to the next.
  struct Burst {
    // An index into both plan.pieces and names, kept because sorting the bursts breaks their match
    // with the plan's order.
    size_t piece;
    Window w;
  };
  std::vector<Burst> bursts;
  for (size_t i = 0; i < plan.pieces.size(); ++i) {
    Window w;
    if (BurstWindow(plan.pieces[i], w)) bursts.push_back({i, w});
  }
  std::stable_sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.w.from < b.w.from; });
  for (size_t k = 1; k < bursts.size(); ++k) {
    const Piece& a = plan.pieces[bursts[k - 1].piece];
    const Piece& b = plan.pieces[bursts[k].piece];
    const int steps = RingSteps(a.colour, b.colour, n);
    const int gap = bursts[k].w.from - bursts[k - 1].w.to;
    // At difficulty 1, two ring steps need 70 + 20 * 2 = 110, so a gap of 105 is reported as 10.5
    // units, at least 11.
    const int need = rules.minGap + rules.gapPerStep * steps;
    if (gap < need) {
      const std::string pair = names[bursts[k - 1].piece] + " and " + names[bursts[k].piece];
      broken.push_back(gap < 0 ? pair + ": bursts overlap by " + Units(-gap) + " units, " + std::to_string(steps) +
                                     " ring steps apart (at most " + Units(std::max(0, -need)) + ")"
                               : pair + ": " + Units(gap) + " units between bursts, " + std::to_string(steps) +
                                     " ring steps apart (at least " + Units(need) + ")");
    }
  }

  // A toll takes one shield: the colours needed after it must leave one to give, and the ring
  // must keep two for the bonus game.
  int tolls = 0;
  for (size_t i = 0; i < plan.pieces.size(); ++i) {
    if (plan.pieces[i].kind != PieceKind::Toll) continue;
    ++tolls;
    const int z = plan.pieces[i].z;
    std::set<int> after;
    for (const Burst& b : bursts) {
      if (b.w.from <= z && z <= b.w.to)
        broken.push_back(names[i] + ": stands where " + names[b.piece] + " fires");
      else if (b.w.to < z && z - b.w.to < rules.tollAfter)
        broken.push_back(names[i] + ": " + Units(z - b.w.to) + " units after " + names[b.piece] + "'s burst, less than " +
                         Units(rules.tollAfter));
      else if (b.w.from > z && b.w.from - z < rules.tollBefore)
        broken.push_back(names[i] + ": " + Units(b.w.from - z) + " units before " + names[b.piece] +
                         "'s burst, less than " + Units(rules.tollBefore));
      // Stands outside the chain above, so a burst too close behind the toll still counts as
      // needing its colour.
      if (b.w.from > z) after.insert(plan.pieces[b.piece].colour);
    }
    // The second toll on a ring of 5 leaves 3 shields, so 4 different colours still to come are
    // one too many; the message counts the 4 held before it.
    if (static_cast<int>(after.size()) > n - tolls)
      broken.push_back(names[i] + ": takes a shield, but the " + std::to_string(after.size()) +
                       " colours needed after it leave none of the " + std::to_string(n - tolls + 1) + " to give");
  }
  if (n - tolls < 2) broken.push_back(std::to_string(tolls) + " tolls leave the ring fewer than 2 shields");

  // A gentle course teaches: its first turret has the colour of the shield that faces it at the start.
  if (plan.difficulty <= 1 && !bursts.empty() && plan.pieces[bursts.front().piece].colour != 0)
    broken.push_back(names[bursts.front().piece] + ": the first turret of a gentle course must have the ring's first colour");
  return broken;
}

// Entry i belongs to piece i, which CheckCourse and AddPieces rely on. The three free-standing
// turret kinds share one counter, so inserting a piece renumbers the later ones of its family.
std::vector<std::string> PieceNames(const CoursePlan& plan) {
  std::vector<std::string> names;
  int turret = 0, gantry = 0, gate = 0, toll = 0;
  for (const Piece& p : plan.pieces) switch (p.kind) {
      case PieceKind::RoadTurret:
      case PieceKind::SideTurret:
      case PieceKind::MannedTurret: names.push_back("Turret" + std::to_string(++turret)); break;
      case PieceKind::WallGantry:
      case PieceKind::StagedGantry: names.push_back("Gantry" + std::to_string(++gantry)); break;
      case PieceKind::Gate: names.push_back("GateGantry" + std::to_string(++gate)); break;
      case PieceKind::Toll: names.push_back("Toll" + std::to_string(++toll)); break;
    }
  return names;
}

uint64_t CourseOfTheDaySeed(int year, int month, int day) {
  // The date as one number, 20250314: readable in a file's name and the same everywhere.
  return static_cast<uint64_t>(year) * 10000u + static_cast<uint64_t>(month) * 100u + static_cast<uint64_t>(day);
}

}  // namespace Dravent
