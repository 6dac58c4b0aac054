#pragma once
// A private, empty data directory for each test, and the log lines it produced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/save/Log.h"
#include "engine/save/Prefs.h"

namespace engine::test {

class SaveTest : public ::testing::Test {
 public:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("deflect_save_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that died may have left a tree under the same process id and test name.
    std::filesystem::remove_all(root_);
    dir_ = root_ / "data" / "deflect";  // missing on purpose: the first write creates it
    Prefs::SetDataDir(dir_);
    // The sink captures this, so TearDown must replace it before the fixture is destroyed.
    previous_ = Log::SetSink([this](Log::Level level, std::string_view text) {
      if (level != Log::Level::Info) warnings_.emplace_back(text);
    });
  }
  void TearDown() override {
    Log::SetSink(previous_);
    Prefs::SetDataDir({});
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path file() const { return dir_ / "prefs.json"; }
  void WriteFile(const std::string& text) {
    std::filesystem::create_directories(dir_);
    std::ofstream(file(), std::ios::binary) << text;
  }
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Reads the file the way a new launch would.
  static nlohmann::json OnDisk(const std::filesystem::path& p) { return nlohmann::json::parse(ReadFile(p)); }

  std::filesystem::path root_, dir_;
  std::vector<std::string> warnings_;
  Log::Sink previous_;
};

}  // namespace engine::test
