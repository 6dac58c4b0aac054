#pragma once
// Several files in one fuzz input, for the targets whose faults need more than one file to show:
// a scene and the templates it uses, or a data folder with its preferences, settings and
// analytics. The format is plain text, so that the fuzzer's byte mutations and the JSON
// dictionary work on it as on a single file:
//
//   bytes of the first file (named by the target: the scene, or the preferences)
//   === NAME
//   bytes of NAME, up to the next line that starts with "=== "
//   === @dir NAME          a folder
//   === @fifo NAME         a fifo
//   === @link NAME TARGET  a symbolic link to TARGET
//   === @datadir NAME      (data folders) the folder the game is pointed at
//
// NAME and TARGET are relative paths of letters, digits and "_.-", in at most a few folders;
// anything else ("..", a leading "/", another character) makes the entry one to skip, so that
// nothing an input says can reach outside the folder it is unpacked into.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz {

struct ArchiveEntry {
  enum class Kind { File, Folder, Fifo, Link, DataDir };
  Kind kind = Kind::File;
  std::string name;
  std::string bytes;   // a file's contents
  std::string target;  // a link's target
};

// Longest name a part may have: more than a file system allows, so that over-long names are tried.
inline constexpr size_t kArchiveNameBytes = 300;
// The most entries an input unpacks to: enough for a chain of templates deeper than the loader's
// stack could once take.
inline constexpr size_t kArchiveEntries = 4096;

// Whether a name stays inside the folder: relative, a few parts, each of the allowed characters.
inline bool SafeArchiveName(std::string_view name) {
  if (name.empty() || name.size() > 4 * kArchiveNameBytes || name.front() == '/') return false;
  size_t parts = 0, from = 0;
  while (from <= name.size()) {
    size_t to = name.find('/', from);
    if (to == std::string_view::npos) to = name.size();
    const std::string_view part = name.substr(from, to - from);
    if (part.empty() || part == "." || part == ".." || part.size() > kArchiveNameBytes || ++parts > 4) return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
    from = to + 1;
  }
  return true;
}

// Splits an input into its entries; the bytes before the first header are a file named firstName.
inline std::vector<ArchiveEntry> ParseArchive(const uint8_t* data, size_t size, const std::string& firstName) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<ArchiveEntry> out;
  ArchiveEntry current{ArchiveEntry::Kind::File, firstName, {}, {}};
  bool keep = true;
  size_t at = 0;
  auto finish = [&] {
    if (keep && out.size() < kArchiveEntries) out.push_back(std::move(current));
  };
  while (at <= all.size()) {
    size_t end = all.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = all.size();
    const std::string_view line = all.substr(at, end - at);
    if (line.substr(0, 4) == "=== ") {
      finish();
      current = ArchiveEntry{};
      std::string_view rest = line.substr(4);
      auto word = [&rest] {
        const size_t space = rest.find(' ');
        const std::string_view w = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        return std::string(w);
      };
      std::string first = word();
      if (first == "@dir") current.kind = ArchiveEntry::Kind::Folder;
      else if (first == "@fifo") current.kind = ArchiveEntry::Kind::Fifo;
      else if (first == "@link") current.kind = ArchiveEntry::Kind::Link;
      else if (first == "@datadir") current.kind = ArchiveEntry::Kind::DataDir;
      current.name = current.kind == ArchiveEntry::Kind::File ? first : word();
      if (current.kind == ArchiveEntry::Kind::Link) current.target = word();
      keep = SafeArchiveName(current.name) &&
             (current.kind != ArchiveEntry::Kind::Link || SafeArchiveName(current.target));
    } else if (current.kind == ArchiveEntry::Kind::File) {
      current.bytes.append(line);
      if (!last) current.bytes.push_back('\n');
    }
    if (last) break;
    at = end + 1;
  }
  finish();
  return out;
}

// Makes the entries under root (which must exist); an entry that cannot be made is skipped, as
// a file system that refuses a name would. Returns the data folder an entry named, or "".
inline std::string UnpackArchive(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& root) {
  std::string dataDir;
  for (const ArchiveEntry& e : entries) {
    const std::filesystem::path p = root / e.name;
    std::error_code ec;
    if (e.kind != ArchiveEntry::Kind::DataDir) std::filesystem::create_directories(p.parent_path(), ec);
    switch (e.kind) {
      case ArchiveEntry::Kind::File: {
        std::error_code kind;
        // Never written through a link or into something else an earlier entry made.
        if (std::filesystem::symlink_status(p, kind).type() != std::filesystem::file_type::not_found) break;
        std::ofstream(p, std::ios::binary) << e.bytes;
        break;
      }
      case ArchiveEntry::Kind::Folder: std::filesystem::create_directories(p, ec); break;
      case ArchiveEntry::Kind::Fifo: ::mkfifo(p.c_str(), 0644); break;
      case ArchiveEntry::Kind::Link: std::filesystem::create_symlink(e.target, p, ec); break;
      case ArchiveEntry::Kind::DataDir: dataDir = e.name; break;
    }
  }
  return dataDir;
}

// Empties a folder made by UnpackArchive (links are removed, never followed).
inline void ClearFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
}

}  // namespace fuzz
