#pragma once
// The base of everything that lives in a scene (objects, their transforms and
// components), and the generation-checked handles that refer to them.
//
// Every Object takes a slot in one table. A slot's generation is advanced when
// its Object is destroyed, so a Handle made before that tests false from the
// moment of the Destroy call, even though the memory is only released at the
// end of the frame. A slot is reused only after its Object is gone.
//
// Careful: `->` and `*` on a handle whose object is gone (or that was never set) is a mistake,
// caught by an assertion in debug builds; test the handle first, or use Get() where null is an
// answer.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
 public:
  Object();
  // A copy is a new Object: it takes a slot of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  // True once Destroy has been called on this object (or on its owner).
  bool IsDestroyed() const { return destroyed_; }
  // The table slot that handles to this object name.
  uint32_t SlotIndex() const { return slot_; }
  // The slot's generation when this object took it; a handle with another one is stale.
  uint32_t Generation() const { return gen_; }

 protected:
  // Marks the object gone for every handle. Called by the scene.
  void MarkDestroyed();
  friend class Scene;
  friend class GameObject;

 private:
  uint32_t slot_;
  uint32_t gen_;
  bool destroyed_ = false;
};

// The table of live objects behind every handle.
class ObjectTable {
 public:
  // The object in slot, or nullptr when its generation has moved on.
  static Object* Resolve(uint32_t slot, uint32_t gen) {
    auto& e = Entries();
    if (slot >= e.size() || e[slot].gen != gen) return nullptr;
    return e[slot].ptr;
  }
  // Number of slots that hold a live (not yet released) object.
  static size_t LiveCount();

 private:
  friend class Object;
  struct Entry {
    Object* ptr = nullptr;
    uint32_t gen = 1;
  };
  // Constant-initialised, so it is there before any object of another file's static set-up and
  // goes after them; read inline, as every handle's test reads it.
  static inline std::vector<Entry> entries_;
  static std::vector<Entry>& Entries() { return entries_; }
  static std::vector<uint32_t>& FreeSlots();
  static uint32_t Acquire(Object* o, uint32_t& gen);
  static void Invalidate(uint32_t slot);
  static void Release(uint32_t slot);
};

// A generation-checked reference to an object of type T. It tests false once
// the object is destroyed; "if it still exists" is `if (handle)`.
template <class T>
class Handle {
 public:
  // An empty handle (tests false, never set).
  Handle() = default;
  Handle(std::nullptr_t) {}
  // A handle to obj; empty when obj is null or already destroyed.
  Handle(const T* obj) {
    if (obj && !obj->IsDestroyed()) {
      slot_ = obj->SlotIndex();
      gen_ = obj->Generation();
    }
  }
  // A handle to a derived type, as a handle to its base.
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : Handle(static_cast<const T*>(other.Get())) {}

  // The object, or nullptr when it is gone (or was never set).
  T* Get() const { return static_cast<T*>(ObjectTable::Resolve(slot_, gen_)); }
  // True while the object exists.
  explicit operator bool() const { return Get() != nullptr; }
  // Member access to a live object; test the handle first (debug builds assert that it is live).
  T* operator->() const { return Live(); }
  T& operator*() const { return *Live(); }
  // Same live object (two handles to gone objects compare equal).
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  // True when the handle was set to an object at some time (it may be gone now).
  bool WasSet() const { return slot_ != kNone; }

 private:
  T* Live() const {
    T* obj = Get();
    assert(obj && "a handle whose object is gone, or was never set, is dereferenced");
    return obj;
  }

  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t slot_ = kNone;
  uint32_t gen_ = 0;
};

}  // namespace engine
