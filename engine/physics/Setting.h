#pragma once
// A plain field of a physics component (a collider's size, a body's mass)
// that the physics world must see when it changes. It reads and assigns like
// the value it holds; every assignment advances one clock shared by all
// settings, so that a step that finds the clock where the last one left it
// compares no component's fields. Copying a component (templates) copies the
// value without advancing the clock: a copy is not in the world yet.
//
// Careful: a member of the value cannot be assigned in place (size.x = 2 does
// not compile); assign the whole value.
#include <cstdint>

namespace engine {

namespace physics_detail {
inline uint64_t settingClock = 0;
}  // namespace physics_detail

template <class T>
class Setting {
 public:
  Setting() = default;
  // Implicit, so that a setting starts from a plain value: Setting<float> mass = 1.
  Setting(const T& v) : value_(v) {}
  Setting(const Setting&) = default;
  Setting& operator=(const T& v) {
    value_ = v;
    ++physics_detail::settingClock;
    return *this;
  }
  Setting& operator=(const Setting& o) { return *this = o.value_; }
  // The value, wherever a T is read.
  operator const T&() const { return value_; }
  const T& value() const { return value_; }

 private:
  T value_{};
};

// The clock of all settings: its value now. It only ever advances.
inline uint64_t SettingClock() { return physics_detail::settingClock; }

}  // namespace engine
