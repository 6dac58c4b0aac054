/*
 * Pairs text names with member pointers so that the type registry can load the physics components
 * and call their operations by name. Fields held as Setting<T> go through the adapters here, which
 * hand the work to the plain T. Nothing here touches Bullet; loaded values reach it when
 * PhysicsWorld next pushes component state.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

// A setting loads, describes itself and shows as the value it holds.
template <class T>
struct FieldCodec<Setting<T>> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return FieldCodec<T>::Describe(); }
  static void Load(Setting<T>& v, const Json& j, LoadContext& ctx) {
    // Starts from the current value, so whatever the inner codec leaves untouched is kept. The
    // result goes back by assigning the Setting, because the sync compares plain fields only after
    // the settings clock has moved.
    T x = v;
    FieldCodec<T>::Load(x, j, ctx);
    v = x;
  }
};

namespace detail {
// These specializations must stand before any use that would instantiate Show for the same types.
template <>
std::string Show(const Setting<bool>& v) {
  return Show(v.value());
}
template <>
std::string Show(const Setting<int>& v) {
  return Show(v.value());
}
template <>
std::string Show(const Setting<float>& v) {
  return Show(v.value());
}
template <>
std::string Show(const Setting<Vec3>& v) {
  return Show(v.value());
}
}  // namespace detail

void RegisterPhysicsTypes() {
  TypeRegistry::Register<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("continuousDetection", &Rigidbody::continuousDetection)
      .Operation("SetKinematic", &Rigidbody::SetKinematic)
      .Operation("SetUseGravity", &Rigidbody::SetUseGravity)
      .Operation("WakeUp", &Rigidbody::WakeUp);
  TypeRegistry::Register<Collider>("Collider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center);
  TypeRegistry::Register<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
  TypeRegistry::Register<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
  // Height includes both caps: at scale 1, height 2 and radius 0.5 leave a cylinder of length 1.
  // Direction is clamped to 0, 1 or 2, meaning x, y or z.
  TypeRegistry::Register<CapsuleCollider>("CapsuleCollider")
      .Base<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
  TypeRegistry::Register<MeshCollider>("MeshCollider")
      .Base<Collider>()
      .Field("mesh", &MeshCollider::mesh)
      .Field("vertices", &MeshCollider::vertices)
      .Field("indices", &MeshCollider::indices)
      .Field("convex", &MeshCollider::convex);
  // A new spring or damper value is applied to the live constraint; changing another of these
  // fields rebuilds it.
  TypeRegistry::Register<SpringJoint>("SpringJoint")
      .Field("connectedBody", &SpringJoint::connectedBody)
      .Field("anchor", &SpringJoint::anchor)
      .Field("connectedAnchor", &SpringJoint::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &SpringJoint::autoConfigureConnectedAnchor)
      .Field("spring", &SpringJoint::spring)
      .Field("damper", &SpringJoint::damper)
      .Operation("SetSpring", &SpringJoint::SetSpring);
}

}  // namespace engine
