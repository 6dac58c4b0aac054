/*
 * Construction takes a slot from the free list or grows the table, marking an object destroyed
 * advances the slot's generation, and destruction frees the slot.
 */
#include "engine/core/Object.h"

namespace engine {

// Built while the first Object is constructed, so it outlives static Objects too.
std::vector<uint32_t>& ObjectTable::FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}

uint32_t ObjectTable::Acquire(Object* o, uint32_t& gen) {
  auto& e = Entries();
  auto& f = FreeSlots();
  uint32_t slot;
  if (!f.empty()) {
    slot = f.back();
    f.pop_back();
  } else {
    slot = static_cast<uint32_t>(e.size());
    e.emplace_back();
  }
  e[slot].ptr = o;
  gen = e[slot].gen;
  return slot;
}

void ObjectTable::Invalidate(uint32_t slot) { ++Entries()[slot].gen; }

void ObjectTable::Release(uint32_t slot) {
  auto& e = Entries()[slot];
  // Stales handles to an object deleted unmarked; a marked one goes from generation 1 to 2, then
  // 3.
  ++e.gen;
  e.ptr = nullptr;
  FreeSlots().push_back(slot);
}

size_t ObjectTable::LiveCount() { return Entries().size() - FreeSlots().size(); }

Object::Object() { slot_ = ObjectTable::Acquire(this, gen_); }
Object::Object(const Object&) : Object() {}
Object::~Object() { ObjectTable::Release(slot_); }

void Object::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  ObjectTable::Invalidate(slot_);
}

}  // namespace engine
