#pragma once
// The preferences file's format, apart from where it lives and who may write it
// (Prefs.h), so that it can be read from bytes as well as from a path.
//
// A JSON object whose keys name whole numbers. A key holding anything else (a
// setting of another version of the game, "Volume": 0.5, a number too large
// for an int) is kept, and written back with the same value when the file is
// written again: it is not ours to read, and not ours to throw away. A file is
// broken as a whole only when it is not such an object at all: unreadable,
// larger than kMaxBytes, not JSON, bytes after the JSON, a NUL byte anywhere,
// or nested deeper than kMaxDepth.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct PrefsContents {
  // A value this version cannot read as an int, kept for the version that wrote it.
  struct Kept {
    std::string json;     // the value as compact JSON text, written back as it is
    std::string problem;  // why it is no whole number: "is 0.5, not a whole number"
  };
  std::map<std::string, int> ints;
  std::map<std::string, Kept> kept;
};

// Far above any real file (a few dozen bytes); a larger one is broken, and
// reading it stops there, so a huge file costs no more memory than this.
inline constexpr std::size_t kPrefsMaxBytes = 1 << 20;
// Far above any real file (one level); bounds the recursion of writing a kept value back.
inline constexpr int kPrefsMaxDepth = 64;

// Reads the contents from the bytes of a file. On a broken file returns false
// and says why ("is not valid JSON (...)"), to follow the file's name.
bool ParsePrefs(std::string_view bytes, PrefsContents& contents, std::string& problem);

enum class PrefsRead { Missing, Read, Broken };
// Reads the file at path: Missing when there is none, Broken (with the
// problem) when it is no regular file, cannot be read or does not parse.
// Never reads more than kPrefsMaxBytes + 1 bytes, and never blocks on a pipe.
PrefsRead ReadPrefsFile(const std::filesystem::path& path, PrefsContents& contents, std::string& problem);

// The text of a file holding contents: the whole numbers and the kept values,
// by key; ParsePrefs reads it back to the same contents. compact: on one line,
// with no spaces, for contents that would not fit the ceiling laid out.
std::string FormatPrefs(const PrefsContents& contents, bool compact = false);

}  // namespace engine
