#pragma once
// What the fuzz targets share: a scratch folder for the bytes under test, so that every target
// goes through the same file readers that the game uses, and a copy of the assets folder made of
// links, so that a fuzzed scene can name the real templates, materials and colours.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <string>
#include <system_error>

#include "engine/save/Log.h"
#include "engine/save/Prefs.h"

namespace fuzz {

namespace fs = std::filesystem;

// One folder per process, removed at exit. Under /dev/shm when it is there: the save writer
// flushes to disk on every write, and a memory-backed folder keeps that cheap.
inline const fs::path& ScratchDir() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // A run that crashed never reached its exit handler: its folder goes now, if its process has.
    const std::string prefix = "deflect-fuzz-";
    for (const auto& entry : fs::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && !fs::exists("/proc/" + name.substr(prefix.size()), ec))
        fs::remove_all(entry.path(), ec);
    }
    fs::path d = base / (prefix + std::to_string(getpid()));
    fs::remove_all(d, ec);
    fs::create_directories(d);
    std::atexit([] {
      std::error_code e;
      fs::remove_all(ScratchDir(), e);  // links only: never what they point at
    });
    return d;
  }();
  return dir;
}

// Writes the input to path whole; aborts when the scratch folder cannot be written, since every
// later result would be meaningless.
inline void WriteBytes(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  o.close();
  if (!o) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// Puts the input where a save reader loads it, with no set-aside copy of a broken file left over
// from an earlier input.
inline void PlaceSaveFile(const fs::path& file, const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::remove(fs::path(file.string() + ".bad"), ec);
  WriteBytes(file, data, size);
}

// A folder that holds a link to every entry of the real assets folder and a real subfolder
// "fuzz" for the input, so that names inside the input resolve as they would in a level.
inline const fs::path& AssetsMirror() {
  static const fs::path dir = [] {
    fs::path d = ScratchDir() / "assets";
    fs::create_directories(d / "fuzz");
    for (const auto& entry : fs::directory_iterator(DEFLECT_ASSETS_DIR))
      fs::create_symlink(entry.path(), d / entry.path().filename());
    return d;
  }();
  return dir;
}

// Saves go to a data folder inside the scratch folder, never to a player's.
inline void UseScratchDataDir() {
  fs::create_directories(ScratchDir() / "data");
  engine::Prefs::SetDataDir(ScratchDir() / "data");
}

// A stream buffer that drops what it is given: what a whole run prints is not the target's check.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

// The game's warnings about a broken input would drown the fuzzer's own lines; set
// DEFLECT_FUZZ_LOG=1 to see them while reproducing a finding.
inline void QuietLog() {
  if (!std::getenv("DEFLECT_FUZZ_LOG")) engine::Log::SetSink([](engine::Log::Level, std::string_view) {});
}

// Fails the run with a message: what the target's own check found wrong.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
