#pragma once
// A fresh data directory per test, so preferences and analytics start from a first launch (the
// benchmarks use it too, through bench/support/BenchGame.h).
#include <filesystem>
#include <random>
#include <string>

#include "engine/save/DataDir.h"
#include "engine/save/Prefs.h"

namespace Dravent::testing {

class TempDataDir {
 public:
  // A folder named prefix and a random part in the system's temporary folder.
  explicit TempDataDir(const std::string& prefix = "deflect-game-test-") {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    engine::SetDataDir(path_);
    engine::Prefs::SetDataDir(path_);
    engine::Prefs::Reload();
  }
  ~TempDataDir() {
    engine::SetDataDir({});
    engine::Prefs::SetDataDir({});
    engine::Prefs::Reload();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace Dravent::testing
