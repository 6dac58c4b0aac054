#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "SaveFixture.h"
#include "engine/save/DataDir.h"
#include "engine/save/PrefsFile.h"
#include "engine/save/Settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Prefs_ = test::SaveTest;

TEST_F(Prefs_, FirstLaunchHasTheDefaultsAndWritesNothing) {
  EXPECT_EQ(Prefs::GetInt("Scene", 1), 1);
  EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
  EXPECT_EQ(Prefs::GetInt("Points", 0), 0);
  EXPECT_EQ(Prefs::GetInt("Points"), 0);
  EXPECT_FALSE(Prefs::HasKey("Scene"));
  EXPECT_FALSE(fs::exists(dir_)) << "reading never creates the data directory";
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(Prefs_, ValuesSetTogetherAreStoredTogetherAndOutliveALaunch) {
  EXPECT_TRUE(Prefs::SetInts({{"Scene", 2}, {"Level", 3}, {"Points", 10}}));
  EXPECT_EQ(Prefs::FilePath(), file());
  EXPECT_EQ(OnDisk(file()), nlohmann::json({{"Scene", 2}, {"Level", 3}, {"Points", 10}}));
  // One value at a time is written through as well.
  EXPECT_TRUE(Prefs::SetInt("Points", -7));
  EXPECT_EQ(OnDisk(file())["Points"], -7);

  Prefs::Reload();  // as the next launch
  EXPECT_TRUE(Prefs::HasKey("Scene"));
  EXPECT_EQ(Prefs::GetInt("Scene", 1), 2);
  EXPECT_EQ(Prefs::GetInt("Level", 1), 3);
  EXPECT_EQ(Prefs::GetInt("Points", 0), -7);
  EXPECT_TRUE(Prefs::DeleteKey("Points"));
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Points", 5), 5);
  EXPECT_TRUE(warnings_.empty());

  // The extremes of the range survive the trip.
  EXPECT_TRUE(Prefs::SetInts({{"Max", INT_MAX}, {"Min", INT_MIN}}));
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("Max"), INT_MAX);
  EXPECT_EQ(Prefs::GetInt("Min"), INT_MIN);
  // Nothing but the file (and the lock that says who writes it) is left in the directory.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.path().filename() == "prefs.json" ? 1 : e.path().filename() == "prefs.lock" ? 0 : 100;
  EXPECT_EQ(files, 1);
}

TEST_F(Prefs_, SaveCreatesTheFileAndSetDataDirSwitchesFiles) {
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(OnDisk(file()), nlohmann::json::object());
  Prefs::SetInt("Level", 4);
  fs::path other = root_ / "other";
  Prefs::SetDataDir(other);
  EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
  Prefs::SetInt("Level", 9);
  Prefs::SetDataDir(dir_);
  EXPECT_EQ(Prefs::GetInt("Level", 1), 4);
  EXPECT_EQ(OnDisk(other / "prefs.json")["Level"], 9);
}

TEST_F(Prefs_, ABrokenFileWarnsOnceGivesTheDefaultsAndIsKeptAside) {
  struct Case {
    std::string text;
    const char* problem;
  };
  using namespace std::string_literals;
  // A value nested far deeper than any save: reading or reporting it must not recurse without bound.
  const std::string deep = "{\"Scene\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Valid JSON, but one byte past the ceiling: refused before it is parsed.
  const std::string huge = "{\"Scene\": 2}" + std::string(kPrefsMaxBytes - 12 + 1, ' ');
  const Case table[] = {
      {"", "not valid JSON"},
      {R"({"Points": 1e400})", "not valid JSON"},
      {deep, "deeper than 64 levels"},
      {"{\"Scene\": 2, \"Level\": ", "not valid JSON"},
      {"[2, 3, 10]", "array"},
      {"null", "null"},
      {R"({"Scene": 2, "Level": 3} x)", "not valid JSON"},
      {R"({"Scene": 2}{"Level": 3})", "not valid JSON"},
      {"{\"Scene\": 2, \"Level\": 3}\0garbage"s, "NUL byte at offset 24"},
      {"{\"Scene\": 2,\0 \"Level\": 3}"s, "NUL byte at offset 12"},
      {huge, "larger than 1048576 bytes"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.text.substr(0, 60));
    fs::remove_all(root_);
    WriteFile(c.text);
    Prefs::Reload();
    warnings_.clear();
    EXPECT_EQ(Prefs::GetInt("Scene", 1), 1) << "a valid key in a broken file is not taken either";
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    EXPECT_FALSE(Prefs::HasKey("Scene"));
    ASSERT_EQ(warnings_.size(), 1u) << "one warning, not one per read";
    EXPECT_NE(warnings_[0].find(file().string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(c.problem), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("defaults"), std::string::npos) << warnings_[0];

    // The next write replaces it with a sound file and keeps the old bytes.
    EXPECT_TRUE(Prefs::SetInts({{"Scene", 3}, {"Level", 3}}));
    EXPECT_EQ(OnDisk(file()), nlohmann::json({{"Scene", 3}, {"Level", 3}}));
    EXPECT_TRUE(ReadFile(dir_ / "prefs.json.bad") == c.text) << "the broken bytes are kept as they were";
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("Scene", 1), 3);
    EXPECT_EQ(warnings_.size(), 1u);
  }
}

TEST_F(Prefs_, SomethingOtherThanAFileInItsPlaceIsBrokenNeverAHang) {
  struct Case {
    const char* what;
    bool (*make)(const fs::path&);
    const char* problem;
  };
  const Case table[] = {
      {"folder", [](const fs::path& p) { return fs::create_directory(p); }, "is a folder, not a file"},
      // Opened for reading, a pipe with no writer would wait for ever.
      {"pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "is not a regular file"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(dir_);
    ASSERT_TRUE(c.make(file()));
    Prefs::Reload();
    warnings_.clear();
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file().string() + " " + c.problem), std::string::npos) << warnings_[0];
    EXPECT_TRUE(Prefs::SetInt("Level", 2)) << warnings_.back();
    EXPECT_EQ(OnDisk(file())["Level"], 2);
    EXPECT_FALSE(fs::is_regular_file(dir_ / "prefs.json.bad")) << "set aside as it was";
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.bad"));
  }
}

TEST_F(Prefs_, AFailedWriteReportsItKeepsTheOldFileAndTheValueForThisRun) {
  ASSERT_TRUE(Prefs::SetInts({{"Scene", 2}, {"Level", 2}}));
  std::string before = ReadFile(file());
  // Something is in the way of the temporary file.
  fs::path blocker = file();
  blocker += ".tmp-" + std::to_string(::getpid());
  fs::create_directories(blocker);
  EXPECT_FALSE(Prefs::SetInts({{"Scene", 3}, {"Level", 3}}));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("not saved"), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find(blocker.string()), std::string::npos) << warnings_[0];
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(Prefs::GetInt("Scene"), 3) << "the game carries on with what it set";
  fs::remove(blocker);
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(OnDisk(file())["Scene"], 3);

  // A data directory that cannot exist: its name is taken by a plain file.
  fs::path taken = root_ / "taken";
  std::ofstream(taken) << "x";
  Prefs::SetDataDir(taken / "deflect");
  warnings_.clear();
  EXPECT_FALSE(Prefs::SetInt("Scene", 1));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find((taken / "deflect").string()), std::string::npos) << warnings_[0];
}

// A data folder that cannot be made or entered is a warning that names it at every save, never an
// abort: the game plays on without saving.
TEST_F(Prefs_, ADataFolderThatCannotBeUsedIsAWarningNamingItNeverAnAbort) {
  struct Case {
    const char* what;
    fs::path dir;
    const char* reason;
  };
  fs::create_directories(root_);
  fs::create_symlink("loop", root_ / "loop");
  const Case table[] = {
      {"a link loop", root_ / "loop" / "deflect", "Too many levels of symbolic links"},
      {"an over-long name", root_ / std::string(300, 'a') / "deflect", "File name too long"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    Prefs::SetDataDir(c.dir);
    warnings_.clear();
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    EXPECT_FALSE(Prefs::SetInts({{"Scene", 2}, {"Level", 2}}));
    EXPECT_EQ(Prefs::GetInt("Level", 1), 2) << "kept for this run";
    ASSERT_FALSE(warnings_.empty());
    EXPECT_NE(warnings_.back().find(c.dir.string()), std::string::npos) << warnings_.back();
    EXPECT_NE(warnings_.back().find(c.reason), std::string::npos) << warnings_.back();
  }
}

// A file that another version filled near the ceiling is written back so that the next launch
// reads it: laid out it would pass the ceiling and be thrown away, progress and all.
TEST_F(Prefs_, AFileNearTheCeilingIsWrittenSoThatTheNextLaunchReadsIt) {
  struct Case {
    const char* what;
    std::string value;  // of each key of another version
    bool dropped;       // whether those keys must go for the file to fit
  };
  const Case table[] = {
      {"whole numbers", "1", false},
      {"values of another kind", "1.5e300", true},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    std::string text = "{\"Level\":3";
    for (int i = 0; text.size() + 40 < kPrefsMaxBytes; ++i) text += ",\"k" + std::to_string(i) + "\":" + c.value;
    WriteFile(text + "}");
    Prefs::Reload();
    warnings_.clear();
    ASSERT_EQ(Prefs::GetInt("Level", 1), 3);
    ASSERT_TRUE(Prefs::SetInt("Scene", 3));
    EXPECT_LE(fs::file_size(file()), kPrefsMaxBytes);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("Level", 1), 3);
    EXPECT_EQ(Prefs::GetInt("Scene", 1), 3);
    EXPECT_EQ(OnDisk(file()).contains("k7"), !c.dropped);
    EXPECT_EQ(warnings_.size(), c.dropped ? 1u : 0u);
  }
}

// Writes as fast as it can until it is killed; every write keeps the three
// values equal, so a torn or mixed file shows up as unequal or unparsable.
[[noreturn]] void WriteForever(const fs::path& dir) {
  Log::SetSink([](Log::Level, std::string_view) {});
  Prefs::SetDataDir(dir);
  for (int i = 1;; ++i) Prefs::SetInts({{"Scene", i}, {"Level", i}, {"Points", i}});
}

TEST_F(Prefs_, AKilledWriterNeverLeavesAHalfWrittenFile) {
  ASSERT_TRUE(Prefs::SetInts({{"Scene", 0}, {"Level", 0}, {"Points", 0}}));
  std::srand(12345);
  int lastSeen = -1;
  int leftovers = 0;
  for (int round = 0; round < 20; ++round) {
    Prefs::Reload();  // the child is the writer now: let the folder go, or it would share this process's lock
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteForever(dir_);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + std::rand() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    nlohmann::json j;
    ASSERT_NO_THROW(j = OnDisk(file())) << "round " << round << ": " << ReadFile(file());
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["Scene"], j["Level"]);
    EXPECT_EQ(j["Level"], j["Points"]);
    fs::path tmp = file();
    tmp += ".tmp-" + std::to_string(child);
    leftovers += fs::exists(tmp);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("Scene", -1), j["Scene"].get<int>());
    EXPECT_FALSE(fs::exists(tmp)) << "the next launch removes what the killed writer left";
    lastSeen = j["Scene"].get<int>();
    // The next writer starts over from 1; put the file back where it was.
    ASSERT_TRUE(Prefs::SetInts({{"Scene", 0}, {"Level", 0}, {"Points", 0}}));
  }
  EXPECT_GE(lastSeen, 0);
  std::cout << "kills that left a temporary file: " << leftovers << " of 20\n";
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// Saves the progress and two switches as fast as it can until it is killed; the progress keeps
// its three values equal, and each switch file is written whole or not at all.
[[noreturn]] void SaveAllForever(const fs::path& dir) {
  Log::SetSink([](Log::Level, std::string_view) {});
  Prefs::SetDataDir(dir);
  Settings::Reload();
  for (int i = 1;; ++i) {
    Prefs::SetInts({{"Scene", i}, {"Level", i}, {"Points", i}});
    Settings::SetBool("music", i % 2 == 0);
    Settings::SetBool("effects", i % 3 == 0);
  }
}

TEST_F(Prefs_, AHundredKillsInsideSavesLeaveWholeFilesAndTheNextStartRemovesEveryTemporary) {
  ASSERT_TRUE(Prefs::SetInts({{"Scene", 0}, {"Level", 0}, {"Points", 0}}));
  ASSERT_TRUE(Settings::SetBool("music", true));
  std::srand(4321);
  int leftovers = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    Prefs::Reload();  // the child is the writer now
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveAllForever(dir_);
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + std::rand() % 12000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    nlohmann::json prefs, settings;
    ASSERT_NO_THROW(prefs = OnDisk(file())) << ReadFile(file());
    ASSERT_NO_THROW(settings = OnDisk(dir_ / "settings.json")) << ReadFile(dir_ / "settings.json");
    EXPECT_EQ(prefs["Scene"], prefs["Level"]);
    EXPECT_EQ(prefs["Level"], prefs["Points"]);
    EXPECT_TRUE(settings["music"].is_boolean());
    for (const char* name : {"prefs.json", "settings.json"})
      leftovers += fs::exists(dir_ / (std::string(name) + ".tmp-" + std::to_string(child)));

    // The next start: whatever the killed writer left is gone before anything is read.
    Settings::Reload();
    ASSERT_TRUE(Prefs::Open());
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    EXPECT_EQ(Prefs::GetInt("Scene", -1), prefs["Scene"].get<int>());
  }
  std::cout << "kills that left a temporary file: " << leftovers << " of 100\n";
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      else saved_.emplace_back(name, std::nullopt);
    SetDataDir({});
  }
  void TearDown() override {
    for (auto& [name, value] : saved_)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    SetDataDir({});
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, FollowsTheUserDataDirectoryRules) {
  SetDataFolderName("deflect");
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(DataDir(), fs::path("/data/xdg/deflect"));
  ::setenv("XDG_DATA_HOME", "relative/xdg", 1);  // not absolute: ignored
  EXPECT_EQ(DataDir(), fs::path("/home/player/.local/share/deflect"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DataDir(), fs::path("/home/player/.local/share/deflect"));
  SetDataDir("/tmp/elsewhere");
  EXPECT_EQ(DataDir(), fs::path("/tmp/elsewhere"));
  EXPECT_EQ(Prefs::FilePath(), fs::path("/tmp/elsewhere/prefs.json"));
  SetDataDir({});
  ::unsetenv("HOME");
  EXPECT_EQ(DataDir(), fs::path("deflect-data"));
  // The engine names no game of its own: a program that names none gets a neutral folder.
  SetDataFolderName({});
  EXPECT_EQ(DataDir(), fs::path("game-data"));
}

}  // namespace
}  // namespace engine
