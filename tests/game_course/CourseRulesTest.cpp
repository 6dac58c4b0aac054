// The rules that keep a course playable, each broken on purpose on a generated course.
#include <gtest/gtest.h>

#include <functional>

#include "game/course/Course.h"

namespace {

using namespace Dravent;

bool Mentions(const std::vector<std::string>& broken, const std::string& words) {
  // Matching a fragment lets a case name the rule without repeating the whole message. An empty
  // list gives false.
  for (const std::string& b : broken)
    if (b.find(words) != std::string::npos) return true;
  return false;
}

// The pieces that fire, in order.
std::vector<size_t> Turrets(const CoursePlan& plan) {
  // Indices into plan.pieces, tolls counted, so inserting a piece makes those behind it stale.
  std::vector<size_t> v;
  for (size_t i = 0; i < plan.pieces.size(); ++i)
    if (plan.pieces[i].kind != PieceKind::Toll) v.push_back(i);
  return v;
}

TEST(CourseRules, EachBrokenRuleIsNamed) {
  struct Twist {
    const char* what;
    int difficulty;
    std::function<void(CoursePlan&)> twist;
    const char* expect;
  };
  const std::vector<Twist> twists = {
      {"the second burst starts before the first ends", 2,
       [](CoursePlan& p) {
         const auto t = Turrets(p);
         Window a;
         BurstWindow(p.pieces[t[0]], a);
         Piece& b = p.pieces[t[1]];
         b.colour = p.pieces[t[0]].colour;
         // Moves the second turret so that its burst opens 30 before the first one ends. With a.to
         // at 500 and the window opening at 620, the shift is -150 and it opens at 470. The
         // message calls this 3 units, so positions run ten to the unit.
         b.z += a.to - 30 - [&] { Window w; BurstWindow(b, w); return w.from; }();
       },
       "bursts overlap by 3 units"},
      {"a turn of two steps with only the gap of none", 3,
       [](CoursePlan& p) {
         const auto t = Turrets(p);
         Window a, b;
         BurstWindow(p.pieces[t[0]], a);
         BurstWindow(p.pieces[t[1]], b);
         p.pieces[t[0]].colour = 0;
         p.pieces[t[1]].colour = 2;  // rings of 4 or 5: two steps
         // Shifting the later pieces by one amount keeps their spacing, so the gap that changes is
         // the one after the first piece. If a.to is 400 and b.from 700, the shift is -290 and the
         // second burst opens at 410.
         for (size_t i = 1; i < p.pieces.size(); ++i) p.pieces[i].z += a.to + 10 - b.from;
       },
       "2 ring steps apart"},
      {"a toll inside a burst", 2,
       [](CoursePlan& p) {
         const auto t = Turrets(p);
         Window w;
         BurstWindow(p.pieces[t[4]], w);
         Piece toll;
         toll.kind = PieceKind::Toll;
         toll.z = (w.from + w.to) / 2;
         p.pieces.insert(p.pieces.begin() + static_cast<long>(t[4]) + 1, toll);
       },
       "fires"},
      {"a toll that takes a colour needed after it", 2,
       [](CoursePlan& p) {
         // A toll at the start, and every colour of the ring needed after it.
         int c = 0;
         // Colours are dealt round the ring, 0, 1, 2, 3, 0 on a ring of four, so whichever one the
         // toll takes is wanted again later.
         for (Piece& piece : p.pieces)
           if (piece.kind != PieceKind::Toll) piece.colour = c++ % static_cast<int>(p.ring.size());
         Piece toll;
         toll.kind = PieceKind::Toll;
         p.pieces.insert(p.pieces.begin(), toll);
       },
       "leave none"},
      {"a colour the ring does not have", 1, [](CoursePlan& p) { p.pieces[Turrets(p)[2]].colour = 7; },
       "not on the ring"},
      {"a gentle course that opens with a colour facing away", 1,
       [](CoursePlan& p) { p.pieces[Turrets(p)[0]].colour = 1; }, "ring's first colour"},
      {"tolls that leave one shield", 2,
       [](CoursePlan& p) {
         p.ring.resize(3);
         Piece toll;
         toll.kind = PieceKind::Toll;
         for (int k = 0; k < 2; ++k) {
           // The tolls land 100 and 300 past the old finish, and moving the finish by 600 brings
           // them back inside the course. Two tolls on a ring of 3 leave one shield.
           toll.z = p.finishZ + 100 + 200 * k;
           p.pieces.push_back(toll);
         }
         p.finishZ += 600;
       },
       "fewer than 2 shields"},
      {"a colour twice on the ring", 2, [](CoursePlan& p) { p.ring[1] = p.ring[0]; }, "twice"},
      {"two pieces in one place", 2,
       [](CoursePlan& p) {
         const auto t = Turrets(p);
         // The neighbour is the previous piece in the plan, which may be a toll, not the previous
         // turret.
         p.pieces[t[3]].z = p.pieces[t[3] - 1].z + 50;
       },
       "units apart"},
      {"too few turrets for the difficulty", 3, [](CoursePlan& p) { p.difficulty = 3, p.pieces.resize(6); },
       "6 turrets"},
  };
  for (const Twist& t : twists) {
    SCOPED_TRACE(t.what);
    CoursePlan plan = GenerateCourse(42, t.difficulty);
    // The untouched course must pass first, otherwise a complaint it already had could be mistaken
    // for the twist's.
    ASSERT_EQ(CheckCourse(plan), std::vector<std::string>{});
    t.twist(plan);
    const std::vector<std::string> broken = CheckCourse(plan);
    std::string all;
    for (const auto& b : broken) all += "\n  " + b;
    // One twist may break several rules, so the expected words need only be among the complaints,
    // and a failure prints the full list.
    EXPECT_TRUE(Mentions(broken, t.expect)) << "expected '" << t.expect << "' among:" << all;
  }
}

TEST(CourseRules, RingStepsGoTheShortWayRound) {
  struct Case {
    int a, b, n, steps;
  } cases[] = {{0, 0, 3, 0}, {0, 1, 3, 1}, {0, 2, 3, 1}, {0, 2, 4, 2}, {0, 3, 4, 1}, {1, 4, 5, 2}, {4, 0, 5, 1}};
  for (const Case& c : cases) EXPECT_EQ(RingSteps(c.a, c.b, c.n), c.steps) << c.a << " to " << c.b << " of " << c.n;
}

}  // namespace
