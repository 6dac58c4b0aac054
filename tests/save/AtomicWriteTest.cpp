// The one writer of the player's files and of a recorded run: a whole new file or none, and a
// write that never replaces what is not a regular file of ours.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "SaveFixture.h"
#include "engine/save/DataDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using AtomicWrite = test::SaveTest;

TEST_F(AtomicWrite, OnlyARegularFileIsReplacedALinkToOneIsWrittenThroughTheRestIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // puts the thing in the target's place
    const char* refused;                        // part of the refusal, or nullptr when written
    fs::file_type after;                        // what the target's own name is afterwards
  };
  const Case table[] = {
      {"nothing", [](const fs::path&) {}, nullptr, fs::file_type::regular},
      {"a file", [](const fs::path& p) { std::ofstream(p) << "old"; }, nullptr, fs::file_type::regular},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder, not a file",
       fs::file_type::directory},
      {"a fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "it is a fifo, not a file", fs::file_type::fifo},
      {"a link to a file",
       [](const fs::path& p) {
         std::ofstream(p.parent_path() / "real.json") << "old";
         fs::create_symlink("real.json", p);
       },
       nullptr, fs::file_type::symlink},
      // The device is only pointed at: a fault here replaces the link, never the device.
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       "it is a link to /dev/null, which is a device", fs::file_type::symlink},
      {"a link to a folder",
       [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "sub");
         fs::create_symlink("sub", p);
       },
       "which is a folder", fs::file_type::symlink},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("gone.json", p); }, "a link that leads to no file",
       fs::file_type::symlink},
      {"a link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "a link that leads to no file",
       fs::file_type::symlink},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(dir_);
    const fs::path target = dir_ / "run.json";
    c.make(target);
    std::string error;
    fs::path wrote;
    const bool ok = WriteFileAtomically(target, "new", &error, &wrote);
    EXPECT_EQ(fs::symlink_status(target).type(), c.after);
    if (c.refused) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error.rfind("cannot write " + target.string() + ": it is ", 0), 0u) << error;
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
    } else {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(ReadFile(target), "new");
      // The file written is the one a link leads to; the caller is told which.
      EXPECT_TRUE(fs::equivalent(wrote, target)) << wrote;
      EXPECT_EQ(wrote.filename() == "real.json", c.after == fs::file_type::symlink) << wrote;
    }
    // Nothing of the write is left behind, whichever way it went.
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

TEST_F(AtomicWrite, ATemporaryNameTakenByALinkIsNeverWrittenThrough) {
  fs::create_directories(dir_);
  const fs::path target = dir_ / "prefs.json";
  const fs::path outside = root_ / "outside.txt";
  std::ofstream(outside) << "theirs";
  fs::path tmp = target;
  tmp += ".tmp-" + std::to_string(::getpid());
  fs::create_symlink(outside, tmp);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(target, "new", &error));
  EXPECT_NE(error.find(tmp.string()), std::string::npos) << error;
  EXPECT_EQ(ReadFile(outside), "theirs");
  // A regular file under that name is a leftover of an earlier process of this id: replaced.
  fs::remove(tmp);
  std::ofstream(tmp) << "{\"Sc";
  EXPECT_TRUE(WriteFileAtomically(target, "new", &error)) << error;
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(AtomicWrite, WithoutTheFolderOnlyTheTemporariesOfEndedProcessesAreRemoved) {
  fs::create_directories(dir_);
  const fs::path target = dir_ / "run.json";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string ended = "run.json.tmp-" + std::to_string(child);
  const std::string running = "run.json.tmp-" + std::to_string(::getppid());
  for (const std::string& name : {ended, running}) std::ofstream(dir_ / name) << "{";
  EXPECT_EQ(RemoveLeftoverTemporaries(target, /*onlyOfEndedProcesses=*/true), 1);
  EXPECT_FALSE(fs::exists(dir_ / ended));
  EXPECT_TRUE(fs::exists(dir_ / running)) << "a running writer may be midway through it";
}

}  // namespace
}  // namespace engine
