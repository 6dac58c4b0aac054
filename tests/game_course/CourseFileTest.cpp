// A generated course's scene file: it loads as a level, it reads back as the plan it was written
// from, it is the shipped levels' size and shape, and a seed always gives the same bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <sstream>

#include "app/Course.h"
#include "app/Startup.h"
#include "engine/assets/BuildList.h"
#include "game/course/Course.h"

namespace {

using namespace Dravent;

struct SeedAndKnob {
  uint64_t seed;
  int difficulty;
};
// Seeds of every size, the date form among them, at every difficulty.
const SeedAndKnob kCourses[] = {{1, 1}, {2, 2}, {3, 3}, {20250314, 1}, {20250315, 2}, {20250316, 3},
                                {987654321, 2}, {18446744073709551615ull, 3}, {0, 1}};

TEST(CourseFile, EveryGeneratedCourseLoadsAsALevelAndReadsBackAsItsPlan) {
  deflect::RegisterTypes();
  deflect::CourseFolder folder;
  std::string error;
  ASSERT_TRUE(folder.Make(DEFLECT_TEST_ASSETS, &error)) << error;
  for (const SeedAndKnob& c : kCourses) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", difficulty " + std::to_string(c.difficulty));
    const CoursePlan plan = GenerateCourse(c.seed, c.difficulty);
    EXPECT_EQ(CheckCourse(plan), std::vector<std::string>{});
    const std::string text = CourseSceneText(plan);
    ASSERT_TRUE(folder.Write("Generated.json", text, &error)) << error;
    std::ostringstream report;
    EXPECT_EQ(engine::CheckScenes(folder.dir() + "/scenes/Generated.json", report), 0) << report.str();

    CoursePlan read;
    ASSERT_TRUE(ReadCoursePlan(text, read, &error)) << error;
    read.difficulty = c.difficulty;
    EXPECT_EQ(CheckCourse(read), std::vector<std::string>{});
    EXPECT_EQ(read.ring, plan.ring);
    EXPECT_EQ(read.finishZ, plan.finishZ);
    ASSERT_EQ(read.pieces.size(), plan.pieces.size());
    for (size_t i = 0; i < plan.pieces.size(); ++i) {
      EXPECT_EQ(read.pieces[i].kind, plan.pieces[i].kind) << "piece " << i;
      EXPECT_EQ(read.pieces[i].z, plan.pieces[i].z) << "piece " << i;
      EXPECT_EQ(read.pieces[i].colour, plan.pieces[i].colour) << "piece " << i;
      EXPECT_EQ(read.pieces[i].dist, plan.pieces[i].dist) << "piece " << i;
    }
  }
}

// What a person writes: templates with overrides, of the shipped levels' size (578 to 1100
// lines), with every root object the authors' checklist asks for.
TEST(CourseFile, ReadsAsAShippedLevelDoes) {
  for (const SeedAndKnob& c : kCourses) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const std::string text = CourseSceneText(GenerateCourse(c.seed, c.difficulty));
    const long lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(lines, 450);
    EXPECT_LE(lines, 1200);
    size_t longest = 0;
    for (size_t from = 0, to; from < text.size(); from = to + 1) {
      to = text.find('\n', from);
      longest = std::max(longest, to - from);
    }
    EXPECT_LE(longest, 120u);

    const nlohmann::json scene = nlohmann::json::parse(text);
    std::set<std::string> roots;
    for (const auto& o : scene["objects"]) {
      roots.insert(o.value("name", o.value("template", "")));
      if (o.value("name", "") == "Course" || o.value("name", "") == "Scenery") {
        for (const auto& piece : o["children"]) EXPECT_TRUE(piece.contains("template")) << piece.dump();
      }
    }
    for (const char* root : {"Game", "Look", "Sun", "Respawn", "templates/Runner.json", "templates/CameraRig.json",
                             "templates/Screens.json", "templates/scenery/Road.json", "Course",
                             "templates/scenery/FinishLine.json", "templates/Finish.json", "Scenery"})
      EXPECT_TRUE(roots.count(root)) << root;
  }
}

// FNV-1a, to pin the bytes of a file in a line.
uint64_t Digest(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

TEST(CourseFile, TheSameSeedGivesTheSameBytesAndAnotherSeedAnotherCourse) {
  const std::string a = CourseSceneText(GenerateCourse(20250314, 2));
  EXPECT_EQ(a, CourseSceneText(GenerateCourse(20250314, 2)));
  EXPECT_NE(a, CourseSceneText(GenerateCourse(20250315, 2)));
  EXPECT_NE(a, CourseSceneText(GenerateCourse(20250314, 3)));
  EXPECT_NE(a, CourseSceneText(GenerateCourse(20250314, 2, 1)));  // the next candidate is a new course
  // The bytes themselves, for every platform: integer arithmetic and the generator's own random
  // source give this file wherever it is built. A change of the generator changes the figure, and
  // every device's course of the day with it; the browser test checks the same figure in the page.
  EXPECT_EQ(Digest(a), 0x558101234ef2e280ull) << "digest 0x" << std::hex << Digest(a);
}

// Sixty courses in one digest, every difficulty and look among them, for what one course does not
// reach: two draws in one expression come out in an order that differs from one compiler to
// another (a pond's side and distance, a rock's place), which gave a fifth of the seeds another
// course in the browser. The browser test checks the same figure in the page, and a build with
// another compiler (the sanitizers' clang) checks it here.
TEST(CourseFile, SixtyCoursesHaveTheirPinnedBytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint64_t seed = 20250101; seed <= 20250120; ++seed)
    for (int difficulty = 1; difficulty <= 3; ++difficulty)
      for (unsigned char c : CourseSceneText(GenerateCourse(seed, difficulty))) h = (h ^ c) * 0x100000001b3ull;
  EXPECT_EQ(h, 0xe46248263335d9e0ull) << "digest 0x" << std::hex << h;
}

TEST(CourseFile, TheDateGivesTheDaysSeed) {
  EXPECT_EQ(CourseOfTheDaySeed(2025, 3, 14), 20250314u);
  EXPECT_NE(CourseOfTheDaySeed(2025, 3, 14), CourseOfTheDaySeed(2025, 3, 15));
  EXPECT_NE(CourseOfTheDaySeed(2025, 1, 31), CourseOfTheDaySeed(2025, 2, 1));
}

}  // namespace
