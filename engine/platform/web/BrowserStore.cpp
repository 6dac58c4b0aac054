#include "engine/platform/web/BrowserStore.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/save/DataDir.h"

namespace engine::web {

namespace {

// localStorage holds text; the files are JSON, so their bytes go as they are.
// Returns null when there is no entry (the caller frees the result).
char* StorageGet(const std::string& key) {
  // wasm32's pointers fit the int that EM_ASM_INT returns.
  return reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT({
    let v = null;
    try { v = window.localStorage.getItem(UTF8ToString($0)); } catch (e) {}
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  }, key.c_str())));
}

bool StorageSet(const std::string& key, const std::string& value) {
  return EM_ASM_INT({
    try {
      window.localStorage.setItem(UTF8ToString($0), UTF8ToString($1, $2));
      return 1;
    } catch (e) {
      return 0;  // full, or storage turned off for this page
    }
  }, key.c_str(), value.c_str(), static_cast<int>(value.size()));
}

void StorageRemove(const std::string& key) {
  EM_ASM({
    try { window.localStorage.removeItem(UTF8ToString($0)); } catch (e) {}
  }, key.c_str());
}

}  // namespace

BrowserStore::BrowserStore(std::filesystem::path folder, std::vector<std::string> names, std::string prefix)
    : folder_(std::move(folder)), names_(std::move(names)), prefix_(std::move(prefix)), seen_(names_.size()) {}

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

bool BrowserStore::Restore(std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (char* value = StorageGet(KeyOf(names_[i]))) {
      const std::string text(value);
      std::free(value);
      // Through the save layer's own writer, so the file is whole or not there.
      if (!WriteFileAtomically(folder_ / names_[i], text, error)) return false;
    }
    seen_[i] = Look(names_[i]);
  }
  return true;
}

void BrowserStore::Sync() {
  for (size_t i = 0; i < names_.size(); ++i) {
    const Seen now = Look(names_[i]);
    if (now == seen_[i]) continue;
    if (!now.present) {
      // The save layer set a broken file aside; what is stored is the same broken text.
      StorageRemove(KeyOf(names_[i]));
      seen_[i] = now;
      continue;
    }
    std::ifstream in(folder_ / names_[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Not marked as seen when the browser refused it, so the next frame tries again.
    if (in && StorageSet(KeyOf(names_[i]), text.str())) seen_[i] = now;
  }
}

}  // namespace engine::web
