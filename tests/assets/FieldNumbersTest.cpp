// Numbers in scene files land in fields of many widths; each is checked
// against the type it is stored in, so none turns into infinity or wraps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTypes.h"
#include "engine/assets/SceneLoader.h"

using namespace engine;
using namespace assets_test;

namespace {

namespace fs = std::filesystem;

class FieldNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    dir_ = fs::temp_directory_path() / ("deflect_numbers_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Loads a scene whose one object has a TestMover with the given fields.
  SceneLoadResult LoadMover(const std::string& fields) {
    std::ofstream(dir_ / "s.json") << R"({"name": "S", "objects": [{"name": "Root", "components": [{"type": "TestMover", "fields": )"
                                   << fields << "}]}]}";
    return SceneLoader(dir_.string()).Load("s.json");
  }
  fs::path dir_;
};

TEST_F(FieldNumbersTest, AValueOutsideItsFieldsTypeIsAMistakeAndTheEdgesLoad) {
  struct Case {
    const char* fields;
    const char* mistake;  // empty: loads
  };
  const Case cases[] = {
      {R"({"count": 2147483647})", ""},
      {R"({"count": -2147483648})", ""},
      {R"({"count": 2147483648})", "field 'TestMover.count': the number 2147483648 is too large"},
      {R"({"count": -2147483649})", "field 'TestMover.count': the number -2147483649 is outside"},
      {R"({"count": 1e3})", "field 'TestMover.count': expected a whole number"},
      {R"({"mask": 4294967295})", ""},
      {R"({"mask": 4294967296})", "field 'TestMover.mask': the number 4294967296 is too large"},
      {R"({"mask": -1})", "field 'TestMover.mask': the number -1 is outside"},
      {R"({"speed": -3.4e38})", ""},
      {R"({"speed": -1e39})", "field 'TestMover.speed': the number -1e+39 is too large"},
      {R"({"speed": 18446744073709551615})", ""},  // a whole number is a float field's value too
      {R"({"offset": [0, 1e39, 0]})", "field 'TestMover.offset': expected three numbers"},
      {R"({"curve": [[0, 1], [1, 1e39]]})", "field 'TestMover.curve[1]'"},
      {R"({"curve": [{"time": 0, "value": 1e39}]})", "the number 1e+39 is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    SceneLoadResult r = LoadMover(c.fields);
    std::string all;
    for (const std::string& e : r.errors) all += e + "\n";
    if (!*c.mistake) {
      EXPECT_TRUE(r.errors.empty()) << all;
      continue;
    }
    EXPECT_EQ(r.scene, nullptr);
    EXPECT_NE(all.find(c.mistake), std::string::npos) << all;
  }
}

}  // namespace
