// One writer per data folder: a second copy of the game reads but never writes, a dead
// writer's lock and temporary files do not outlive it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <nlohmann/json.hpp>

#include "SaveFixture.h"
#include "engine/save/FolderLock.h"
#include "engine/save/Settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using WriterLock = test::SaveTest;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST_F(WriterLock, ASecondCopyReadsTheProgressButNeverWritesIt) {
  WriteFile(R"({"Scene": 5, "Level": 5, "Points": 80})");
  const std::string before = ReadFile(file());
  FolderLock first;  // the copy that was there first
  ASSERT_EQ(first.Lock(dir_), FolderLock::Result::Held);

  EXPECT_FALSE(Prefs::Open());
  EXPECT_TRUE(Prefs::ReadOnly());
  EXPECT_EQ(Prefs::GetInt("Level", 1), 5) << "the stored progress is still played";
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("another running copy"), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find(dir_.string()), std::string::npos) << warnings_[0];

  // An older state written by this copy would take the stored level backwards.
  EXPECT_FALSE(Prefs::SetInts({{"Scene", 1}, {"Level", 1}, {"Points", 0}}));
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(Prefs::GetInt("Level", 1), 1) << "this run carries on with what it set";
  EXPECT_EQ(warnings_.size(), 1u) << "said once, not at every save";
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"prefs.json", "prefs.lock"})) << "no temporary file either";

  // Once the first copy has gone, the next launch writes again.
  first.Release();
  Prefs::Reload();
  EXPECT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::ReadOnly());
  EXPECT_EQ(Prefs::GetInt("Level", 1), 5);
  EXPECT_TRUE(Prefs::SetInt("Level", 6));
  FolderLock late;
  EXPECT_EQ(late.Lock(dir_), FolderLock::Result::Busy) << "and it holds the folder in its turn";
}

// A folder that was not there at the first read cannot be claimed then; another copy may make it
// and save before this one claims it, and claiming reads the file again.
TEST_F(WriterLock, ClaimingAFolderMadeSinceTheFirstReadReadsTheProgressAgain) {
  fs::remove_all(dir_);
  Prefs::Reload();
  ASSERT_EQ(Prefs::GetInt("Level", 1), 1);
  fs::create_directories(dir_);
  WriteFile(R"({"Scene": 3, "Level": 3, "Points": 30})");  // the other copy's save, before it quit
  ASSERT_TRUE(Prefs::Open());
  EXPECT_EQ(Prefs::GetInt("Level", 1), 3);
  EXPECT_EQ(Prefs::GetInt("Points", 0), 30);
}

TEST_F(WriterLock, ACopyKilledWhileHoldingTheFolderLeavesNoStaleLock) {
  ASSERT_TRUE(Prefs::SetInts({{"Scene", 2}, {"Level", 2}}));
  Prefs::Reload();  // a forked child would share this process's lock
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetSink([](Log::Level, std::string_view) {});
    char held = Prefs::Open() ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(Prefs::Open()) << "the child holds the folder";
  EXPECT_FALSE(Prefs::SetInt("Level", 1));

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  Prefs::Reload();
  EXPECT_TRUE(Prefs::Open()) << "the lock died with its holder";
  EXPECT_EQ(Prefs::GetInt("Level", 1), 2);
  EXPECT_TRUE(Prefs::SetInt("Level", 3));
}

TEST_F(WriterLock, TheHolderRemovesTheTemporaryFilesOfDeadWritersAndNothingElse) {
  WriteFile(R"({"Scene": 2, "Level": 2})");
  const std::set<std::string> leftovers = {"prefs.json.tmp-999999", "prefs.json.tmp-1",
                                           "prefs.json.tmp-" + std::to_string(::getpid()), "settings.json.tmp-1",
                                           "settings.json.tmp-424242"};
  const std::set<std::string> others = {"prefs.json.tmp-12x", "prefs.json.tmpx", "other.json.tmp-5", "prefs.json.bad",
                                        "analytics.jsonl"};
  for (const std::string& name : leftovers) std::ofstream(dir_ / name) << "{\"Scene\": ";
  for (const std::string& name : others) std::ofstream(dir_ / name) << "x";
  fs::create_directory(dir_ / "prefs.json.tmp-7");  // a folder under such a name is no file of ours

  std::set<std::string> all = {"prefs.json", "prefs.json.tmp-7", "prefs.lock"};
  all.insert(leftovers.begin(), leftovers.end());
  all.insert(others.begin(), others.end());
  {
    // While another copy holds the folder, one of these may be its save in progress.
    FolderLock first;
    ASSERT_EQ(first.Lock(dir_), FolderLock::Result::Held);
    EXPECT_FALSE(Prefs::Open());
    EXPECT_EQ(Names(dir_), all);
  }
  Prefs::Reload();
  warnings_.clear();
  EXPECT_TRUE(Prefs::Open());
  for (const std::string& name : leftovers) all.erase(name);
  EXPECT_EQ(Names(dir_), all);
  EXPECT_EQ(Prefs::GetInt("Scene", 1), 2);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// Two copies started before the data folder existed: the first write of either, of any of its
// files, claims the folder, so that the copy that comes second writes none of them.
TEST_F(WriterLock, BeforeTheFolderExistsTheFirstWriteOfAnyFileClaimsIt) {
  EXPECT_TRUE(Settings::GetBool("music", true));
  ASSERT_FALSE(fs::exists(dir_));
  {
    Settings::Reload();
    EXPECT_TRUE(Settings::SetBool("music", false)) << "the first write claims the folder";
    FolderLock other;
    EXPECT_EQ(other.Lock(dir_), FolderLock::Result::Busy);
  }
  Prefs::Reload();
  Settings::Reload();
  fs::remove_all(root_);
  // Now the other copy is first.
  FolderLock other;
  ASSERT_EQ(other.Lock(dir_), FolderLock::Result::Held);
  warnings_.clear();
  EXPECT_FALSE(Settings::SetBool("music", false));
  EXPECT_FALSE(fs::exists(dir_ / "settings.json"));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("another running copy"), std::string::npos) << warnings_[0];
  EXPECT_TRUE(Prefs::ReadOnly());
  Settings::Reload();
}

TEST_F(WriterLock, AFileSavedByAnotherCopyAfterThisOneFoundNoneIsNotOverwritten) {
  // Both copies started on a folder that did not exist yet; the other one won a level and quit.
  EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
  ASSERT_FALSE(fs::exists(dir_));
  {
    FolderLock other;
    ASSERT_EQ(other.Lock(dir_), FolderLock::Result::Held);
    WriteFile(R"({"Scene": 2, "Level": 2, "Points": 30})");
  }
  const std::string theirs = ReadFile(file());
  EXPECT_FALSE(Prefs::SetInts({{"Scene", 1}, {"Level", 1}, {"Points", 0}}));
  EXPECT_EQ(ReadFile(file()), theirs);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("saved by another copy"), std::string::npos) << warnings_[0];
  EXPECT_TRUE(Prefs::ReadOnly());
}

// A browser tab's folder is its own memory, where a lock file sees no other tab: the page's
// answer (a lock that all tabs share) stands in for the file, and it alone decides.
TEST_F(WriterLock, WhereThePlatformAnswersForTheFolderItsAnswerDecidesAndNothingIsSaidOfTheFile) {
  struct Case {
    FolderLock::Result answer;
    bool writes;
  };
  for (const Case& c : {Case{FolderLock::Result::Busy, false}, Case{FolderLock::Result::Held, true}}) {
    SCOPED_TRACE(c.writes ? "held" : "busy");
    static FolderLock::Result answer;
    answer = c.answer;
    FolderLock::SetArbiter([] { return answer; });
    WriteFile(R"({"Scene": 6, "Level": 6, "Points": 10})");
    Prefs::Reload();
    warnings_.clear();
    // The file's lock, held here, would make any copy that looked at it read-only.
    FolderLock fileLock;
    FolderLock::SetArbiter(nullptr);
    ASSERT_EQ(fileLock.Lock(dir_), FolderLock::Result::Held);
    FolderLock::SetArbiter([] { return answer; });

    EXPECT_EQ(Prefs::Open(), c.writes);
    EXPECT_EQ(Prefs::ReadOnly(), !c.writes);
    EXPECT_EQ(Prefs::GetInt("Level", 1), 6);
    EXPECT_EQ(Prefs::SetInts({{"Scene", 2}, {"Level", 2}}), c.writes);
    EXPECT_EQ(OnDisk(file())["Level"], c.writes ? 2 : 6);
    for (const std::string& w : warnings_) EXPECT_EQ(w.find("cannot tell"), std::string::npos) << w;
    EXPECT_EQ(warnings_.size(), c.writes ? 0u : 1u) << "a copy that will not save says so";
    FolderLock::SetArbiter(nullptr);
    fileLock.Release();
    Prefs::Reload();
  }
}

}  // namespace
}  // namespace engine
