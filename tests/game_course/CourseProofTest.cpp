// The proof: how its verdict follows the runs, and a handful of courses proven by the real bot on
// the real game, one of them through the program's own --course.
#include <gtest/gtest.h>

#include <sstream>

#include "ProgramRun.h"
#include "app/Course.h"
#include "app/Startup.h"
#include "app/Workers.h"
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

// The proof taken one run at a time, as a browser takes it: a rejected candidate gives way to the
// seed's next one, played from the first run again, and the last candidate's failure ends it.
TEST(CourseProof, StepByStepItMovesToTheNextCandidateAndStopsAfterTheLast) {
  std::ostringstream err;
  deflect::CourseProof proof(20250121, 2, 3);
  EXPECT_EQ(proof.text(), Dravent::CourseSceneText(Dravent::GenerateCourse(20250121, 2, 0)));
  EXPECT_EQ(proof.fileName(), "Course20250121.json");
  proof.Record(true, err);
  proof.Record(false, err);  // the expert's second run: candidate 0 is out
  EXPECT_FALSE(proof.done());
  EXPECT_EQ(proof.candidate(), 1);
  EXPECT_EQ(proof.text(), Dravent::CourseSceneText(Dravent::GenerateCourse(20250121, 2, 1)));
  EXPECT_EQ(&proof.next(), &deflect::ProofRuns()[0]) << "the next candidate is played from the first run";
  for (int i = 0; i < 12; ++i) proof.Record(i < 6 || i % 2 == 0, err);
  EXPECT_TRUE(proof.done() && proof.passed());
  EXPECT_EQ(proof.candidate(), 1);
  EXPECT_EQ(proof.verdict().casualWins, 3);
  EXPECT_EQ(proof.runs(), 14);
  EXPECT_EQ(err.str(),
            "deflect: --course 20250121: candidate 0 rejected: the expert lost at 60 Hz, seed 1 (expert 1/2, casual 0/0)\n"
            "deflect: --course 20250121: candidate 1 passed (expert 6/6, casual 3/6)\n");

  deflect::CourseProof hopeless(5, 1, 2);
  hopeless.Record(false, err);
  hopeless.Record(false, err);
  EXPECT_TRUE(hopeless.done());
  EXPECT_FALSE(hopeless.passed());
  EXPECT_EQ(hopeless.runs(), 2);
}

// A run of the proof as a command line (what a browser's worker is started with) is the run the
// desktop's workers play.
TEST(CourseProof, ARunsArgumentsParseToTheOptionsOfADesktopWorker) {
  for (const deflect::ProofRun& run : deflect::ProofRuns()) {
    SCOPED_TRACE(run.profile + " at " + std::to_string(run.hz) + " Hz, seed " + std::to_string(run.seed));
    const deflect::ParseResult parsed = deflect::ParseOptions(deflect::ProofRunArguments(run, "scenes/Course9.json"));
    ASSERT_FALSE(parsed.exitCode) << parsed.message;
    const deflect::AppOptions& got = parsed.options;
    const deflect::AppOptions want = deflect::BotRunOptions(deflect::AppOptions{}, run.profile, run.hz, run.seed);
    EXPECT_EQ(got.scene.value_or(""), "scenes/Course9.json");
    EXPECT_EQ(got.headless, want.headless);
    EXPECT_EQ(got.autoplay, want.autoplay);
    EXPECT_EQ(got.bot, want.bot);
    EXPECT_EQ(got.hz(), want.hz());
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.seedGiven, want.seedGiven);
    EXPECT_EQ(got.frames, want.frames);
    EXPECT_EQ(got.dt, want.dt);
    EXPECT_EQ(std::make_pair(got.width, got.height), std::make_pair(want.width, want.height));
  }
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
