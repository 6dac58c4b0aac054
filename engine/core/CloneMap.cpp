/*
 * Looks up copies by source address; null or unrecorded objects give nullptr.
 */
#include "engine/core/CloneMap.h"

namespace engine {

Object* CloneMap::Find(const Object* obj) const {
  if (!obj) return nullptr;
  auto it = map_.find(obj);
  return it == map_.end() ? nullptr : it->second;
}

}  // namespace engine
