// The one JSON reader every file loader goes through: whatever sits at a path,
// the answer is a status and a reason, never an exception or a stall.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/JsonFile.h"
#include "tests/support/Unprivileged.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system temp directory. The process id and the test name
// are both part of the folder name, so two runs at once, or two tests of one run, do not write
// over each other.
class JsonFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("deflect_jsonfile_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a folder left by a run that died before TearDown is
    // cleared before this one is made.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // Binary mode and the string's own length put NUL bytes and line ends on disk unchanged. The
    // stream is a temporary, so it is flushed and closed by the end of this statement, before a
    // caller opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

// depth openings around a 1, each closed by close.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST_F(JsonFileTest, OneValueIsReadAndAnythingAfterItBreaksTheFile) {
  struct Case {
    std::string bytes;
    JsonFileStatus status;
    const char* problem;  // part of the reason, for a broken file
  };
  const Case table[] = {
      {"{\"a\": [1, 2]}\n\t \n", JsonFileStatus::Ok, ""},
      {"{\"a\": 1} x", JsonFileStatus::Malformed, "end of input"},
      {"{}{}", JsonFileStatus::Malformed, "end of input"},
      {"[1]\n]", JsonFileStatus::Malformed, "end of input"},
      // The parser alone takes a NUL for the end and drops the rest.
      {std::string("{\"a\": 1}\0{\"b\": 2}", 17), JsonFileStatus::Malformed, "NUL byte at byte 8"},
      {std::string("{\"a\": \"x\0y\"}", 12), JsonFileStatus::Malformed, "NUL byte at byte 8"},
      {std::string("\0", 1), JsonFileStatus::Malformed, "NUL byte at byte 0"},
      {"", JsonFileStatus::Malformed, "syntax error"},
      {"[1e400]", JsonFileStatus::Malformed, "1e400"},
      {std::string(300, '[') + std::string(300, ']'), JsonFileStatus::Malformed, "deeper than 200"},
      // The limit itself is allowed; lists and objects count alike.
      {std::string(200, '[') + std::string(200, ']'), JsonFileStatus::Ok, ""},
      {Nested(200, "{\"a\": ", "}"), JsonFileStatus::Ok, ""},
      {Nested(201, "{\"a\": ", "}"), JsonFileStatus::Malformed, "deeper than 200"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.bytes);
    nlohmann::json j;
    std::string problem;
    EXPECT_EQ(ReadJsonFile(Write("f.json", c.bytes), j, problem), c.status) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  nlohmann::json j;
  std::string problem;
  ASSERT_EQ(ReadJsonFile(Write("ok.json", "{\"a\": [1, 2]}"), j, problem), JsonFileStatus::Ok);
  EXPECT_EQ(j["a"][1], 2);
}

// The reader that checks depth builds the value in one pass: a long list of objects comes back
// whole and in order (the quadratic cost of the library's checking parser is guarded by the
// fuzz targets' time limit on a large scene among their regressions).
TEST_F(JsonFileTest, ALongListOfObjectsIsReadWholeAndTheDepthLimitIsTheCallers) {
  std::string text = "[";
  for (int i = 0; i < 50000; ++i) text += (i ? ",{\"i\":" : "{\"i\":") + std::to_string(i) + ",\"c\":[{}]}";
  text += "]";
  nlohmann::json j;
  std::string problem;
  ASSERT_EQ(ReadJsonFile(Write("list.json", text), j, problem), JsonFileStatus::Ok) << problem;
  ASSERT_EQ(j.size(), 50000u);
  EXPECT_EQ(j[0]["i"], 0);
  EXPECT_EQ(j[49999]["i"], 49999);
  EXPECT_TRUE(j[123]["c"][0].is_object());

  EXPECT_EQ(ParseJsonText("[[[1]]]", j, problem, 2), JsonFileStatus::Malformed);
  EXPECT_NE(problem.find("deeper than 2 levels"), std::string::npos) << problem;
  // A reader that never walks values recursively may allow any depth (input scripts do).
  EXPECT_EQ(ParseJsonText(Nested(20000, "[", "]"), j, problem, std::numeric_limits<int>::max()), JsonFileStatus::Ok)
      << problem;
}

TEST_F(JsonFileTest, OnlyARegularFileWithinTheCeilingIsRead) {
  const std::string folder = (dir_ / "folder.json").string();
  fs::create_directory(folder);
  const std::string fifo = (dir_ / "fifo.json").string();
  // Nobody opens the other end, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A sparse file one byte over the ceiling: its size is what counts, not its content.
  const std::string huge = Write("huge.json", "[]");
  // Growing the file this way adds a hole after the two bytes of "[]", so the test needs no buffer
  // of that size.
  fs::resize_file(huge, kMaxJsonFileBytes + 1);
  const std::string link = (dir_ / "link.json").string();
  fs::create_symlink(Write("target.json", "[3]"), link);
  const std::string loop = (dir_ / "loop.json").string();
  // The link names itself, so resolving it can never reach a file and the system gives up with an
  // error.
  fs::create_symlink(loop, loop);

  struct Case {
    std::string path;
    JsonFileStatus status;
    const char* problem;
  };
  const Case table[] = {
      {folder, JsonFileStatus::CannotOpen, "is a folder"},
      {fifo, JsonFileStatus::CannotOpen, "is a fifo"},  // and no wait for a writer
      {"/dev/null", JsonFileStatus::CannotOpen, "is a device"},
      {(dir_ / "missing.json").string(), JsonFileStatus::CannotOpen, "No such file"},
      {loop, JsonFileStatus::CannotOpen, "symbolic links"},
      {huge, JsonFileStatus::Malformed, "larger than 16 MB"},
      {link, JsonFileStatus::Ok, ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.path);
    nlohmann::json j;
    std::string problem;
    EXPECT_EQ(ReadJsonFile(c.path, j, problem), c.status) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }

  // A caller's own ceiling holds the same way.
  nlohmann::json j;
  std::string problem;
  // The ceiling is inclusive: the first text is 10 bytes and is refused at 9, the second is
  // exactly 9 bytes and is read.
  EXPECT_EQ(ReadJsonFile(Write("ten.json", "[1,2,3,44]"), j, problem, 9), JsonFileStatus::Malformed);
  EXPECT_EQ(ReadJsonFile(Write("ten.json", "[1,2,3,4]"), j, problem, 9), JsonFileStatus::Ok) << problem;
}

TEST_F(JsonFileTest, AFileThatMayNotBeReadIsReportedAsSuch) {
  const std::string path = Write("secret.json", "[]");
  // Mode bits do not hold back root, so the read runs through the Unprivileged helper. TearDown
  // can still delete the file, since that takes write access to the folder and not to the file.
  fs::permissions(path, fs::perms::none);
  const std::string said = test_support::Unprivileged([&] {
    nlohmann::json j;
    std::string problem;
    const JsonFileStatus s = ReadJsonFile(path, j, problem);
    return std::string(s == JsonFileStatus::CannotOpen ? "cannot open: " : "other: ") + problem;
  });
  EXPECT_EQ(said, "cannot open: Permission denied");
}

}  // namespace
}  // namespace engine
