#pragma once
// Where the scene loader stands while it reads: the file, object path and
// field that a mistake is reported at, and the scopes that move it for a while.
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::sceneload {

// Where a value is written, for messages.
struct Location {
  std::string file;
  std::string path;  // object path in the scene; "" outside objects
  std::vector<std::string> fields;
  std::string referrer;  // for asset files and stored templates: where they were asked for
  size_t rootAt = 0;     // where in `path` the tree of `treeFile` begins (a template's root in an instance)
  std::string treeFile;  // the file whose objects `path` walks; `file` differs while an override is read
};

// "Type.field[2]" of a location's fields.
inline std::string FieldText(const Location& l) {
  std::string s;
  for (size_t i = 0; i < l.fields.size(); ++i) {
    if (i > 0 && l.fields[i][0] != '[') s += '.';
    s += l.fields[i];
  }
  return s;
}
// "file: /Object/Path: field 'Type.field'", as much of it as the location has.
inline std::string Where(const Location& l) {
  std::string s = l.file;
  if (!l.path.empty()) s += ": " + l.path;
  if (!l.fields.empty()) s += ": field '" + FieldText(l) + "'";
  return s;
}
// " (used by ...)" for an asset file or stored template, "" elsewhere.
inline std::string Referrer(const Location& l) { return l.referrer.empty() ? "" : " (used by " + l.referrer + ")"; }
// Where, with who asked for the file.
inline std::string WhereFull(const Location& l) { return Where(l) + Referrer(l); }

// Reads values as written in another file for the life of the scope: an
// override on an instance is that instance's file's, though it lands on a
// template's object.
class FileScope {
 public:
  FileScope(Location& at, std::string file) : at_(at), saved_(std::exchange(at.file, std::move(file))) {}
  ~FileScope() { at_.file = std::move(saved_); }
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;
  // Moves on to yet another file within the same scope.
  void Switch(std::string file) { at_.file = std::move(file); }

 private:
  Location& at_;
  std::string saved_;
};

// Puts the whole location and the object that relative references start from
// back as they were when the scope ends: a node, an asset file or a stored
// template is read at a place of its own.
class PlaceScope {
 public:
  PlaceScope(Location& at, GameObject*& owner) : at_(at), owner_(owner), savedAt_(at), savedOwner_(owner) {}
  ~PlaceScope() {
    at_ = std::move(savedAt_);
    owner_ = savedOwner_;
  }
  PlaceScope(const PlaceScope&) = delete;
  PlaceScope& operator=(const PlaceScope&) = delete;
  // The location as it was on entry.
  const Location& saved() const { return savedAt_; }

 private:
  Location& at_;
  GameObject*& owner_;
  Location savedAt_;
  GameObject* savedOwner_;
};

}  // namespace engine::sceneload
