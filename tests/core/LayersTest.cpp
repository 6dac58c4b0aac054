/*
 * Loads small JSON files into the layer table, which holds layer names and the pairs that do not
 * collide, and questions the table through static Layers calls. That table outlives a test, so the
 * fixture resets it before and after each one and keeps the files in a scratch folder. One test
 * reads a good file and then edits the collision pairs by hand. The other loads a good table, then
 * a run of broken files, and checks after each that the first table still answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Layers.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layers::Reset();
    // The test's name is part of the path, so the two tests do not share a folder; one left over
    // from an earlier run is accepted.
    dir_ = fs::temp_directory_path() / ("deflect_layers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Layers::Reset();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& text) {
    std::string path = (dir_ / "layers.json").string();
    // The stream is a temporary, so the text is flushed and the file closed before the path is
    // returned. A second call overwrites the first file.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(LayersTest, LoadsNamesAndTheCollisionMatrix) {
  std::string error;
  ASSERT_TRUE(Layers::Load(Write(R"({"names": {"0": "Default", "5": "UI", "13": "Input"},
                                      "ignore": [[11, 12], [13, 13]]})"),
                           &error))
      << error;
  EXPECT_EQ(Layers::NameToLayer("Input"), 13);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::NameToLayer(""), -1) << "unnamed layers are not found by the empty name";
  EXPECT_EQ(Layers::LayerToName(5), "UI");
  EXPECT_EQ(Layers::LayerToName(40), "");
  // The unknown name adds no bit and does not spoil the rest: 32 | 8192 = 8224.
  EXPECT_EQ(Layers::GetMask({"UI", "Input", "Missing"}), (1u << 5) | (1u << 13));
  EXPECT_FALSE(Layers::Collides(11, 12));
  EXPECT_FALSE(Layers::Collides(12, 11));
  EXPECT_FALSE(Layers::Collides(13, 13));
  EXPECT_TRUE(Layers::Collides(11, 11));
  // Layers run from 0 to 31, so 32 collides with nothing.
  EXPECT_FALSE(Layers::Collides(0, 32));
  // Only the bit of layer 12 is missing; layer 11 still collides with itself.
  EXPECT_EQ(Layers::CollisionMask(11), ~(1u << 12));
  Layers::IgnoreCollision(11, 12, false);
  EXPECT_TRUE(Layers::Collides(12, 11));
  // Ignoring is mutual, whichever layer is named first.
  Layers::IgnoreCollision(3, 7, true);
  EXPECT_FALSE(Layers::Collides(3, 7));
  EXPECT_FALSE(Layers::Collides(7, 3));
  EXPECT_TRUE(Layers::Collides(3, 3));
}

TEST_F(LayersTest, ErrorsNameTheFileAndTheProblemAndKeepTheOldTable) {
  std::string error;
  ASSERT_TRUE(Layers::Load(Write(R"({"names": {"13": "Input"}})"), &error));
  struct Case {
    const char* text;
    const char* problem;
  };
  // The two huge numbers are 2^32 and 2^32 + 1, which cut to 32 bits would pass as layers 0 and 1.
  const Case table[] = {
      {"{\"names\": {\"13\": ", "bad JSON"},
      {"", "bad JSON"},
      {R"({"ignore": [[1e400, 1]]})", "bad JSON"},
      {R"({"names": {"3": "Late"}} {"names": {}})", "bad JSON"},  // bytes after the value
      {"[1, 2]", "object"},
      {R"({"names": ["Default"]})", "\"names\""},
      {R"({"names": {"x": "A"}})", "\"x\""},
      {R"({"names": {"32": "A"}})", "\"32\""},
      {R"({"names": {"4294967296": "A"}})", "\"4294967296\""},
      {R"({"names": {"3": 7}})", "layer 3"},
      {R"({"ignore": [[1, 2, 3]]})", "[1,2,3]"},
      {R"({"ignore": [[1, 40]]})", "[1,40]"},
      {R"({"ignore": [[4294967297, 1]]})", "4294967297"},
      {R"({"ignore": {"1": 2}})", "\"ignore\""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.text);
    std::string path = Write(c.text);
    // Cleared so that the message of the case before cannot satisfy the checks below.
    error.clear();
    EXPECT_FALSE(Layers::Load(path, &error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_EQ(Layers::NameToLayer("Input"), 13) << "a failed load changes nothing";
    EXPECT_TRUE(Layers::Collides(1, 1)) << "a wrapped-around layer number is not taken";
  }
  std::string missing = (dir_ / "none.json").string();
  EXPECT_FALSE(Layers::Load(missing, &error));
  EXPECT_NE(error.find(missing), std::string::npos);
  EXPECT_FALSE(Layers::Load(missing, nullptr)) << "the error text is optional";
  // A folder where the file should be is a mistake like any other, not an abort.
  const std::string folder = (dir_ / "layers.d").string();
  fs::create_directory(folder);
  EXPECT_FALSE(Layers::Load(folder, &error));
  EXPECT_EQ(error, folder + ": cannot open the layer file: is a folder, not a file");
  EXPECT_EQ(Layers::NameToLayer("Input"), 13);
}

}  // namespace
}  // namespace engine
