// The player's switches in settings.json: kept across launches, beside the progress and apart
// from it, and a broken file costs the switches alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "SaveFixture.h"
#include "engine/save/Settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Extends the fixture to Settings, which keeps its own state between tests. The base SetUp must
// run first, because it selects the new data directory, and the base TearDown last.
class SettingsTest : public test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Settings::Reload();
  }
  void TearDown() override {
    Settings::Reload();
    SaveTest::TearDown();
  }
  fs::path settingsFile() const { return dir_ / "settings.json"; }
  // A new launch of the program: everything is read from disk again.
  static void Relaunch() {
    // Prefs and Settings are reloaded separately because each holds its own values in memory.
    Prefs::Reload();
    Settings::Reload();
  }
};

TEST_F(SettingsTest, SwitchesSurviveARelaunchAndLeaveTheProgressKeysAlone) {
  ASSERT_TRUE(Prefs::SetInts({{"Scene", 2}, {"Level", 2}, {"Points", 30}}));
  // Kept as raw bytes, so even a rewrite of the progress file with different layout would show up
  // below.
  const std::string progress = ReadFile(file());
  EXPECT_TRUE(Settings::GetBool("music", true)) << "no file: the defaults";
  EXPECT_FALSE(Settings::GetBool("symbols", false));

  ASSERT_TRUE(Settings::SetBool("music", false));
  ASSERT_TRUE(Settings::SetBool("symbols", true));
  Relaunch();
  // Each read passes the opposite of the stored value as its default: music is stored false and
  // asked for with true. A lost switch would therefore fail the check.
  EXPECT_FALSE(Settings::GetBool("music", true));
  EXPECT_TRUE(Settings::GetBool("symbols", false));
  EXPECT_TRUE(Settings::GetBool("effects", true)) << "a switch never set keeps its default";
  EXPECT_EQ(ReadFile(file()), progress) << "the progress file holds its three keys as before";
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsTest, ABrokenFileWarnsOnceGivesTheDefaultsAndIsKeptAsideAtTheNextChange) {
  struct Case {
    const char* name;
    std::string text;     // written as the settings file; empty: a folder in its place
    const char* problem;  // in the warning, after the file's name
  };
  const Case table[] = {
      {"not JSON", "{\"music\": fal", "is not valid JSON"},
      {"a list", "[true, false]", "is not a JSON object of settings"},
      {"too large", "{\"pad\": \"" + std::string(kSettingsMaxBytes, 'x') + "\"}", "is larger than"},
      {"a folder", "", "is not a regular file"},
      {"a fifo", "fifo", "is not a regular file (is a fifo"},  // and no wait for a writer
      {"a NUL byte", std::string("{\"music\": true}\0{}", 18), "is not valid JSON (a NUL byte at byte 15"},
      // Read once without a limit and written back indented, this took a gigabyte.
      {"nested too deep", "{\"x\": " + std::string(32000, '[') + std::string(32000, ']') + "}",
       "is not valid JSON (lists and objects nest deeper than 64 levels"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    warnings_.clear();
    ASSERT_TRUE(Prefs::SetInts({{"Scene", 3}, {"Level", 3}, {"Points", 12}}));
    if (c.text.empty()) fs::create_directories(settingsFile() / "inside");
    else if (c.text == "fifo") ASSERT_EQ(::mkfifo(settingsFile().c_str(), 0644), 0);
    else std::ofstream(settingsFile(), std::ios::binary) << c.text;
    Relaunch();

    EXPECT_TRUE(Settings::GetBool("music", true));
    EXPECT_FALSE(Settings::GetBool("symbols", false));
    EXPECT_TRUE(Settings::GetBool("effects", true));
    ASSERT_EQ(warnings_.size(), 1u) << "one warning, not one per question";
    EXPECT_NE(warnings_[0].find(settingsFile().string() + " " + c.problem), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("default"), std::string::npos) << warnings_[0];
    EXPECT_EQ(Prefs::GetInt("Level", 1), 3) << "the progress is not lost with the settings";
    EXPECT_EQ(Prefs::GetInt("Points", 0), 12);

    ASSERT_TRUE(Settings::SetBool("music", false));
    EXPECT_TRUE(fs::exists(dir_ / "settings.json.bad")) << "the broken file is kept for a look";
    EXPECT_LT(fs::file_size(settingsFile()), 100u);
    Relaunch();
    EXPECT_FALSE(Settings::GetBool("music", true));
    EXPECT_EQ(warnings_.size(), 1u) << "the new file reads without a warning";
  }
}

TEST_F(SettingsTest, AValueOfAnotherKindGivesTheDefaultAndIsWrittenBack) {
  fs::create_directories(dir_);
  // Written directly because the fixture's WriteFile targets prefs.json. The directory is made by
  // hand, as nothing has been saved yet.
  std::ofstream(settingsFile()) << R"({"music": "loud", "volume": 0.5, "effects": false})";
  EXPECT_TRUE(Settings::GetBool("music", true));
  // The repeated read must not add a second warning; the count below covers both.
  EXPECT_TRUE(Settings::GetBool("music", true));
  EXPECT_FALSE(Settings::GetBool("effects", true));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("\"music\" is \"loud\", not true or false"), std::string::npos) << warnings_[0];

  // Changing one switch rewrites the file, so values that could not be used as switches have to be
  // carried along.
  ASSERT_TRUE(Settings::SetBool("symbols", true));
  const nlohmann::json onDisk = nlohmann::json::parse(ReadFile(settingsFile()));
  EXPECT_EQ(onDisk["music"], "loud") << "not ours to throw away";
  EXPECT_EQ(onDisk["volume"], 0.5);
  EXPECT_EQ(onDisk["symbols"], true);
}

// What is written is never larger than a launch reads, nor larger than what was read for a
// deeply nested value of another version: the text grows with the values, not their depth.
TEST_F(SettingsTest, AWriteNeverMakesAFileTheNextLaunchRefuses) {
  struct Case {
    const char* what;
    std::string text;
    bool othersKept;  // the values that are no switch are there after the write
  };
  std::string many = "{\"music\":true";
  for (int i = 0; many.size() + 40 < kSettingsMaxBytes; ++i) many += ",\"s" + std::to_string(i) + "\":true";
  // Switches of another version up to the ceiling: with this version's new one the file no longer
  // fits, even as switches alone, so only the ones this version asked for are kept.
  std::string full = "{\"music\":true";
  for (int i = 0; full.size() + 12 < kSettingsMaxBytes; ++i) full += ",\"s" + std::to_string(i) + "\":true";
  std::string floats = "{\"music\":true";
  for (int i = 0; floats.size() + 40 < kSettingsMaxBytes; ++i) floats += ",\"f" + std::to_string(i) + "\":1E2";
  const Case table[] = {
      {"deep value", "{\"music\": true, \"layout\": " + std::string(60, '[') + std::string(60, ']') + "}", true},
      {"many switches", many + "}", true},
      {"values that grow when written", floats + "}", false},
      {"switches up to the ceiling", full + "}", false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(dir_);
    std::ofstream(settingsFile(), std::ios::binary) << c.text;
    Relaunch();
    warnings_.clear();
    ASSERT_TRUE(Settings::GetBool("music", false));
    ASSERT_TRUE(Settings::SetBool("symbols", true));
    EXPECT_LE(fs::file_size(settingsFile()), std::max<size_t>(c.text.size() + 40, 100)) << "no growth with depth";
    EXPECT_LE(fs::file_size(settingsFile()), kSettingsMaxBytes);
    Relaunch();
    EXPECT_TRUE(Settings::GetBool("music", false));
    EXPECT_TRUE(Settings::GetBool("symbols", false));
    const nlohmann::json onDisk = nlohmann::json::parse(ReadFile(settingsFile()));
    EXPECT_EQ(onDisk.size() > 2, c.othersKept) << onDisk.size();
    EXPECT_EQ(warnings_.size(), c.othersKept ? 0u : 1u) << (warnings_.empty() ? "" : warnings_[0]);
  }
}

// No Settings::Reload is called here: changing the directory through Prefs must be enough for
// Settings to follow. The other folder has no file, so music reads as its default true, and going
// back gives the stored false again.
TEST_F(SettingsTest, AnotherDataFolderIsAnotherPlayersSettings) {
  ASSERT_TRUE(Settings::SetBool("music", false));
  Prefs::SetDataDir(root_ / "other");
  EXPECT_TRUE(Settings::GetBool("music", true));
  Prefs::SetDataDir(dir_);
  EXPECT_FALSE(Settings::GetBool("music", true));
}

}  // namespace
}  // namespace engine
