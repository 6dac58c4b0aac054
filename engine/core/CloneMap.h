#pragma once
// The record of a tree copy: each object of the source tree mapped to its copy,
// so that components of the copy can point their references at the copies.
#include <unordered_map>

#include "engine/core/Object.h"

namespace engine {

// Old objects of a copied tree mapped to their copies.
class CloneMap {
 public:
  // The copy of obj, or nullptr if obj was not in the copied tree.
  Object* Find(const Object* obj) const;
  // Points h at the copy of its target when the target was in the copied tree.
  template <class T>
  void Remap(Handle<T>& h) const {
    if (Object* n = Find(h.Get())) h = Handle<T>(static_cast<T*>(n));
  }
  // Records that to is the copy of from.
  void Add(const Object* from, Object* to) { map_[from] = to; }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
