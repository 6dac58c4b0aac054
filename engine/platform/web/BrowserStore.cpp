#include "engine/platform/web/BrowserStore.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "engine/save/DataDir.h"
#include "engine/save/FolderLock.h"

namespace engine::web {

namespace {

// What localStorage answered; the text of a value or of the browser's complaint.
struct Stored {
  enum class Kind { Missing, Found, Threw } kind = Kind::Missing;
  std::string text;
};

// Takes the text back from a malloc'd UTF-8 buffer of the given length (NULs included).
std::string Take(int pointer, int length) {
  char* p = reinterpret_cast<char*>(static_cast<intptr_t>(pointer));
  std::string text(p, static_cast<size_t>(length));
  std::free(p);
  return text;
}

// wasm32's pointers fit the int that EM_ASM_INT returns. The length comes apart from the text,
// as a NUL in the value would end a C string there.
Stored StorageGet(const std::string& key) {
  int length = 0, threw = 0;
  const int pointer = EM_ASM_INT({
    let v = null;
    try {
      v = window.localStorage.getItem(UTF8ToString($0));
    } catch (e) {
      v = String(e && e.name ? e.name + ': ' + e.message : e);
      HEAP32[$2 >> 2] = 1;
    }
    if (v === null) return 0;
    const n = lengthBytesUTF8(v);
    const p = _malloc(n + 1);
    stringToUTF8(v, p, n + 1);
    HEAP32[$1 >> 2] = n;
    return p;
  }, key.c_str(), &length, &threw);
  Stored s;
  if (!pointer) return s;
  s.text = Take(pointer, length);
  s.kind = threw ? Stored::Kind::Threw : Stored::Kind::Found;
  return s;
}

// Empty when stored, else the browser's reason.
std::string StorageSet(const std::string& key, const std::string& value) {
  int length = 0;
  const int pointer = EM_ASM_INT({
    try {
      // Decoded whole: UTF8ToString would stop at a NUL.
      window.localStorage.setItem(UTF8ToString($0), new TextDecoder().decode(HEAPU8.subarray($1, $1 + $2)));
      return 0;
    } catch (e) {
      const v = String(e && e.name ? e.name + ': ' + e.message : e) || 'refused';
      const n = lengthBytesUTF8(v);
      const p = _malloc(n + 1);
      stringToUTF8(v, p, n + 1);
      HEAP32[$3 >> 2] = n;
      return p;
    }
  }, key.c_str(), value.data(), static_cast<int>(value.size()), &length);
  return pointer ? Take(pointer, length) : std::string();
}

void StorageRemove(const std::string& key) {
  EM_ASM({
    try { window.localStorage.removeItem(UTF8ToString($0)); } catch (e) {}
  }, key.c_str());
}

}  // namespace

void BrowserStore::UseThePageLock() {
  FolderLock::SetArbiter([] {
    const int writer = EM_ASM_INT({ return Module.deflectWriter === false ? 0 : 1; });
    return writer ? FolderLock::Result::Held : FolderLock::Result::Busy;
  });
}

BrowserStore::BrowserStore(std::filesystem::path folder, std::vector<std::string> names, std::string prefix)
    : folder_(std::move(folder)), prefix_(std::move(prefix)) {
  for (std::string& n : names) {
    names_.push_back(n + ".bad");
    names_.push_back(std::move(n));
  }
  seen_.resize(names_.size());
}

BrowserStore::Seen BrowserStore::Look(const std::string& name) const {
  struct stat st {};
  Seen s;
  if (::stat((folder_ / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.present = true;
  s.inode = static_cast<long long>(st.st_ino);
  s.size = static_cast<long long>(st.st_size);
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

void BrowserStore::Refused(const std::string& what, const std::string& why) {
  std::cerr << "deflect: warning: the browser's storage refused to " << what << ": " << why << "\n";
  if (refused_) return;
  refused_ = true;
  EM_ASM({
    if (Module.deflectNotify) Module.deflectNotify(UTF8ToString($0));
  }, ("This browser will not keep the game's progress (" + why + ").").c_str());
}

bool BrowserStore::Restore(std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  for (size_t i = 0; i < names_.size(); ++i) {
    const Stored value = StorageGet(KeyOf(names_[i]));
    if (value.kind == Stored::Kind::Threw) Refused("read " + KeyOf(names_[i]), value.text);
    // Through the save layer's own writer, so the file is whole or not there.
    if (value.kind == Stored::Kind::Found && !WriteFileAtomically(folder_ / names_[i], value.text, error)) return false;
    seen_[i] = Look(names_[i]);
  }
  return true;
}

void BrowserStore::Sync() {
  for (size_t i = 0; i < names_.size(); ++i) {
    const Seen now = Look(names_[i]);
    if (now == seen_[i]) continue;
    // Marked as seen whatever the browser answers: a full storage is not asked again each frame,
    // only when the file changes once more.
    seen_[i] = now;
    if (!now.present) {
      StorageRemove(KeyOf(names_[i]));
      continue;
    }
    std::ifstream in(folder_ / names_[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) continue;
    if (std::string why = StorageSet(KeyOf(names_[i]), text.str()); !why.empty()) Refused("keep " + KeyOf(names_[i]), why);
  }
}

}  // namespace engine::web
