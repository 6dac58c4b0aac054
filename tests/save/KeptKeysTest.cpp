// Keys this version cannot read as whole numbers: kept, written back, and never a reason to lose the rest.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SaveFixture.h"
#include "engine/save/PrefsFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using KeptKeys = test::SaveTest;

// Only whole-number keys are visible through Prefs, yet a save must carry the others along
// unchanged.
TEST_F(KeptKeys, AnotherVersionsSettingsAreIgnoredAndSurviveTheNextSave) {
  const char* text = R"({"Scene": 3, "Level": 3, "Points": 40, "Volume": 0.5, "Name": "p\u00e9", "Muted": false,
                         "Keys": {"left": [1, 2]}, "Extra": null})";
  WriteFile(text);
  EXPECT_EQ(Prefs::GetInt("Scene", 1), 3);
  EXPECT_EQ(Prefs::GetInt("Level", 1), 3);
  EXPECT_EQ(Prefs::GetInt("Points", 0), 40);
  EXPECT_TRUE(warnings_.empty()) << "keys the game never asks for are not its business: " << warnings_.front();
  EXPECT_FALSE(Prefs::HasKey("Volume"));

  ASSERT_TRUE(Prefs::SetInts({{"Scene", 4}, {"Level", 4}, {"Points", 55}}));
  // Built from the original text with just the three saved keys changed, so a kept key that is
  // lost or altered fails the comparison. Parsed values are compared, so layout and key order do
  // not matter.
  nlohmann::json expected = nlohmann::json::parse(text);
  expected["Scene"] = 4;
  expected["Level"] = 4;
  expected["Points"] = 55;
  EXPECT_EQ(OnDisk(file()), expected);
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.bad")) << "a sound file is not set aside";

  // Setting a kept key as a whole number replaces it; deleting one removes it.
  ASSERT_TRUE(Prefs::SetInt("Volume", 7));
  ASSERT_TRUE(Prefs::DeleteKey("Keys"));
  // Drops what is held in memory, so the reads below come from the file.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Volume"), 7);
  EXPECT_FALSE(OnDisk(file()).contains("Keys"));
  EXPECT_EQ(OnDisk(file())["Name"], "p\u00e9");
}

TEST_F(KeptKeys, AProgressKeyOfTheWrongKindFallsBackAloneWithAWarningNamingIt) {
  struct Case {
    const char* value;
    const char* problem;
  };
  // Each value is spliced in as raw JSON. The range cases sit one past each end of int: 2147483648
  // is INT_MAX + 1 and -2147483649 is INT_MIN - 1. 18446744073709551615 is the largest unsigned
  // 64-bit number and still counts as an integer; the longer one below it fits no 64-bit type, is
  // parsed as a double, and so is reported as not whole instead of out of range.
  const Case table[] = {
      {R"("3")", R"(is "3", not a whole number)"},
      {"3.5", "is 3.5, not a whole number"},
      {"3.0", "is 3.0, not a whole number"},
      {"true", "is true, not a whole number"},
      {"null", "is null, not a whole number"},
      {"[3]", "is a list, not a whole number"},
      {R"({"n": 3})", "is an object, not a whole number"},
      {"2147483648", "is 2147483648, outside the range"},
      {"-2147483649", "is -2147483649, outside the range"},
      {"18446744073709551615", "is 18446744073709551615, outside the range"},
      {"100000000000000000000000", "is 9.999999999999999e+22, not a whole number"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.value);
    const std::string text = std::string(R"({"Scene": 2, "Level": )") + c.value + R"(, "Points": 9})";
    WriteFile(text);
    Prefs::Reload();
    // Cleared in each round so that the count below covers this value's reads alone.
    warnings_.clear();
    EXPECT_EQ(Prefs::GetInt("Scene", 1), 2);
    EXPECT_EQ(Prefs::GetInt("Points", 0), 9);
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    // Read a second time on purpose: the default comes back again, but the warning count must stay
    // at one.
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    ASSERT_EQ(warnings_.size(), 1u) << "one warning, not one per read";
    EXPECT_NE(warnings_[0].find(file().string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(std::string("\"Level\" ") + c.problem), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("default 1"), std::string::npos) << warnings_[0];
    // Left as it was by a save of other keys, which is no reason to set the file aside.
    ASSERT_TRUE(Prefs::SetInt("Points", 10));
    EXPECT_EQ(OnDisk(file())["Level"], nlohmann::json::parse(c.value));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.bad"));
  }
}

TEST(PrefsFile, WhatIsWrittenReadsBackTheSameAndAFileAtTheCeilingIsRead) {
  PrefsContents in;
  std::string problem;
  ASSERT_TRUE(ParsePrefs(R"({"Volume": 0.5, "Deep": [[[{"a": "b"}]]]})", in, problem));
  // Replaces the whole map and leaves the two kept keys in place. The last name holds quotes and a
  // newline, so it reads back equal only if names are escaped on writing.
  in.ints = {{"Level", INT_MAX}, {"Points", INT_MIN}, {"Scene", 0}, {"with \"quotes\"\n", 1}};
  const std::string text = FormatPrefs(in);
  PrefsContents out;
  ASSERT_TRUE(ParsePrefs(text, out, problem)) << problem << "\n" << text;
  EXPECT_EQ(out.ints, in.ints);
  ASSERT_EQ(out.kept.size(), 2u);
  // Compared as stored JSON text, so a nested value has to come back exactly as it was first taken
  // in.
  EXPECT_EQ(out.kept["Deep"].json, in.kept["Deep"].json);
  EXPECT_EQ(FormatPrefs(out), text) << "a second trip changes nothing";
  EXPECT_EQ(FormatPrefs({}), "{}\n");

  std::string atCeiling = R"({"Scene": 2})";
  // Newlines after the closing brace are legal JSON whitespace, so the padding changes the size
  // and not the content: 12 bytes of object plus kPrefsMaxBytes - 12 newlines land exactly on the
  // limit, which is still accepted.
  atCeiling += std::string(kPrefsMaxBytes - atCeiling.size(), '\n');
  ASSERT_EQ(atCeiling.size(), kPrefsMaxBytes);
  ASSERT_TRUE(ParsePrefs(atCeiling, out, problem)) << problem;
  // The earlier round trip left Scene at 0 in the same object, so a 2 here can only come from this
  // parse.
  EXPECT_EQ(out.ints["Scene"], 2);
}

}  // namespace
}  // namespace engine
