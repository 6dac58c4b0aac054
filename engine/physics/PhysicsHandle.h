#pragma once
// The pointer by which a physics component finds its state inside the
// physics world. Copying a component (templates) must never share that
// state, so a copy of a Slot is always empty.
namespace engine {

// Bullet-side records, defined inside engine/physics sources only.
struct BodyState;
struct ColliderState;
struct JointState;

namespace physics_detail {

template <class T>
class Slot {
 public:
  Slot() = default;
  Slot(const Slot&) {}
  Slot& operator=(const Slot&) { return *this; }
  T* get() const { return ptr_; }
  void set(T* p) { ptr_ = p; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace physics_detail
}  // namespace engine
