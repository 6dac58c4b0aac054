// The proof: how its verdict follows the runs, and a handful of courses proven by the real bot on
// the real game, one of them through the program's own --course.
#include <gtest/gtest.h>

#include <sstream>

#include "ProgramRun.h"
#include "app/Course.h"
#include "app/Startup.h"
#include "game/course/Course.h"

namespace {

using deflect::JudgeProof;
using deflect::ProofVerdict;
using State = ProofVerdict::State;

// Outcomes in the order of ProofRuns(): six of the expert's, then six of the casual player's.
std::vector<bool> Outcomes(const std::string& marks) {
  std::vector<bool> v;
  for (char c : marks) v.push_back(c == 'W');
  return v;
}

TEST(CourseProof, TheVerdictFollowsTheRunsAndStopsAtTheFirstThatDecides) {
  struct Case {
    const char* what;
    int difficulty;
    const char* runs;  // W won, L lost
    State state;
    const char* why;
  } cases[] = {
      {"all won, gentle", 1, "WWWWWWWWWWWW", State::Passed, ""},
      {"the expert's third run lost", 2, "WWL", State::Failed, "expert lost at 120 Hz, seed 1"},
      {"the expert still playing", 2, "WWWW", State::Open, ""},
      {"a hard course the casual player always wins", 3, "WWWWWWWWWWWW", State::Failed, "more than 5"},
      {"a hard course won by the casual player four times", 3, "WWWWWWWWWWLL", State::Passed, ""},
      {"a hard course the casual player never wins", 3, "WWWWWWLLLLLL", State::Failed, "cannot win 1"},
      {"a gentle course the casual player lost twice", 1, "WWWWWWLL", State::Failed, "cannot win 5"},
      {"a middle course the casual player wins twice", 2, "WWWWWWLLLLWW", State::Passed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProofVerdict v = JudgeProof(Outcomes(c.runs), c.difficulty);
    EXPECT_EQ(v.state, c.state) << v.why;
    EXPECT_NE(v.why.find(c.why), std::string::npos) << v.why;
  }
  // Every run is played at each of the three display rates, by each profile.
  EXPECT_EQ(deflect::ProofRuns().size(), 12u);
}

// The bot plays each difficulty's course in worker processes forked from this test, as --course
// does; the course that passes is the seed's candidate, byte for byte.
class ProvenCourse : public ::testing::TestWithParam<int> {};

TEST_P(ProvenCourse, PassesTheProofAndIsTheSeedsCandidate) {
  const int difficulty = GetParam();
  const uint64_t seed = 20250300 + static_cast<uint64_t>(difficulty);
  deflect::CourseFolder folder;
  std::string error;
  ASSERT_TRUE(folder.Make(DEFLECT_TEST_ASSETS, &error)) << error;
  std::ostringstream err;
  deflect::AppOptions base;
  const deflect::ProvenCourse course = deflect::ProveCourse(seed, difficulty, folder, base, err);
  ASSERT_TRUE(course.ok) << err.str();
  EXPECT_EQ(course.verdict.state, State::Passed);
  EXPECT_EQ(course.verdict.expertWins, 6) << err.str();
  EXPECT_EQ(course.text, Dravent::CourseSceneText(Dravent::GenerateCourse(seed, difficulty, course.candidate)));
}

INSTANTIATE_TEST_SUITE_P(EveryDifficulty, ProvenCourse, ::testing::Values(1, 2, 3));

class CourseProgram : public deflect_test::ProgramRun {
 protected:
  CourseProgram() : ProgramRun("deflect_course_") {}
};

TEST_F(CourseProgram, WritesTheProvenFileForAnAuthorToEdit) {
  const auto file = tmp_ / "Mine.json";
  const deflect_test::Result r = Run({"--course", "77", "--difficulty", "1", "--out", file.string(), "--assets",
                                      DEFLECT_TEST_ASSETS});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("--course 77: proven"), std::string::npos) << r.err;
  const std::string text = deflect_test::Slurp(file);
  bool isACandidate = false;
  for (int k = 0; k < 12 && !isACandidate; ++k)
    isACandidate = text == Dravent::CourseSceneText(Dravent::GenerateCourse(77, 1, k));
  EXPECT_TRUE(isACandidate);
}

TEST_F(CourseProgram, OpensTheCourseForTheBotToPlay) {
  const deflect_test::Result r = Run({"--course", "78", "--headless", "--autoplay", "--assets", DEFLECT_TEST_ASSETS});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"state\": \"won\""), std::string::npos) << r.out;
}

}  // namespace
