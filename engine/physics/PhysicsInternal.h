#pragma once
// The Bullet side of the physics world. Only engine/physics sources include
// this header; Bullet's include directories are private to deflect_physics.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Both sides use Hamilton quaternions with the same component order.
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Frame(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Bullet's damping coefficient for a drag per second at the fixed step.
float BulletDamping(float drag);

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// The behaviours of one object that callbacks reach, found again only when its components change.
struct HandlerCache {
  Handle<GameObject> object;
  std::vector<std::pair<uint32_t, uint32_t>> ids;  // slot and generation of each component, in order
  std::vector<Handle<Behaviour>> behaviours;
  const std::vector<Handle<Behaviour>>& For(GameObject& go);
};

struct ColliderState {
  Collider* collider = nullptr;
  uint32_t id = 0;  // new for every switch-on; touching pairs are keyed by it
  size_t index = 0;
  BodyState* owner = nullptr;
  ColliderShape desc;
  Vec3 scale{1, 1, 1};                         // lossy scale the shape was built for
  std::unique_ptr<btCollisionShape> shape;     // null when the collider has nothing to build from
  std::unique_ptr<btTriangleMesh> triangles;   // static exact meshes
  std::unique_ptr<btCollisionObject> object;   // triggers and static solids have their own object
  bool inWorld = false;
  int layer = 0;
  btTransform local = btTransform::getIdentity();  // frame relative to the owner's body frame
  btTransform offset = btTransform::getIdentity(); // frame relative to the collider's own object
  Vec3 lastPos{};  // world pose last pushed (own object only)
  Quat lastRot{};
  // The collider's transform and its ancestors up to the owner's transform (to the root when static),
  // with their local poses: a re-parent anywhere on it can change the owner, and a local move below
  // the owner moves the shape within the body's compound.
  struct Link {
    const Transform* transform;
    Vec3 localPos;
    Quat localRot;
  };
  std::vector<Link> chain;
  float innerRadius = 0;  // radius of a sphere inside the shape (continuous detection)
  bool dirty = true;
  HandlerCache ownHandlers, bodyHandlers;  // the collider's object, and its body's when that differs
  bool onBodyObject() const;
};

struct JointState;

struct BodyState {
  Rigidbody* rb = nullptr;
  size_t index = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderState*> solids;  // in compound child order
  std::vector<ColliderState*> triggers;
  std::vector<JointState*> joints;  // joints that use this body at either end
  bool direct = false;              // the body's shape is solids[0]'s own shape
  bool inWorld = false;
  bool rebuild = true;
  // Settings as they were last given to Bullet.
  bool kinematic = false, gravity = true, ccd = false;
  float mass = 1, drag = 0, angularDrag = 0.05f;
  int layer = 0;
  Vec3 lastPos{};  // transform pose after the last write-back or teleport
  Quat lastRot{};
  btTransform prePose = btTransform::getIdentity();
  btVector3 preVel{0, 0, 0};
  bool solidless() const { return solids.empty(); }
  // Calls f on every collider attached to the body, solids first; f must not attach or detach.
  template <class F>
  void ForEachCollider(F&& f) const {
    for (ColliderState* s : solids) f(*s);
    for (ColliderState* s : triggers) f(*s);
  }
};

struct JointState {
  SpringJoint* joint = nullptr;
  size_t index = 0;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  Rigidbody* connectedSeen = nullptr;
  bool connectedWasSet = false;
  float spring = 0, damper = 0;
  Vec3 anchor{}, connectedAnchor{};
  bool autoConfigure = true;
  // The connection that auto-configuration last took connectedAnchor for.
  bool configured = false;
  Rigidbody* configuredBody = nullptr;
  Vec3 configuredAnchor{};
  bool dirty = true;
  // Gives the constraint spring and damper (negative values as 0) and wakes the body.
  void ApplyGains();
};

// Reaches the private physics state of the components.
struct PhysicsAccess {
  static BodyState* Get(const Rigidbody& r) { return r.state_.get(); }
  static void Set(Rigidbody& r, BodyState* s) { r.state_.set(s); }
  static ColliderState* Get(const Collider& c) { return c.state_.get(); }
  static void Set(Collider& c, ColliderState* s) { c.state_.set(s); }
  static JointState* Get(const SpringJoint& j) { return j.state_.get(); }
  static void Set(SpringJoint& j, JointState* s) { j.state_.set(s); }
  static Vec3& PendingVelocity(Rigidbody& r) { return r.pendingVelocity_; }
  static Vec3& PendingAngular(Rigidbody& r) { return r.pendingAngular_; }
};

// One side of a candidate pair, as the filter sees it.
struct PairSide {
  BodyState* body = nullptr;
  ColliderState* collider = nullptr;  // null for a body's compound object
  bool trigger = false;
  int layer = 0;
  bool solidless = false;
};

// A point of a pair as a step reports it; seq keeps the order in which they were found.
struct PairCandidate {
  uint64_t key = 0;
  uint32_t seq = 0;
  bool begins = false;  // may begin the pair (a trigger overlap, any solid contact, a sweep hit)
  ColliderState* a = nullptr;
  ColliderState* b = nullptr;
  Vec3 point{}, normalOnB{};
};

struct BegunPair {
  uint32_t seq = 0;
  Handle<Collider> a, b;
  bool trigger = false;
  Vec3 point{}, normalOnB{};  // normal points from b towards a
  Vec3 velA{}, velB{};
};

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Hands a pair that nothing reacts to an algorithm that skips the narrow phase, and every other
// pair Bullet's own.
struct QuietCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* real = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override;
};

class PairConfiguration : public btDefaultCollisionConfiguration {
 public:
  btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int type0, int type1) override;

 private:
  QuietCreateFunc quiet_[MAX_BROADPHASE_COLLISION_TYPES][MAX_BROADPHASE_COLLISION_TYPES];
};

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  Scene& scene;
  PairConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  Vec3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<JointState>> joints;
  std::vector<ColliderState*> dirtyColliders;
  bool structureDirty = false;
  uint32_t nextColliderId = 1;
  std::vector<uint64_t> touching;  // pair keys in touch after the last step, sorted
  // Scratch of every step, kept for their capacity.
  std::vector<uint64_t> nextTouching;
  std::vector<PairCandidate> candidates;
  std::vector<BegunPair> begun;
  std::vector<ColliderState*> sweepHits;
  std::vector<Handle<Behaviour>> handlers;
  std::vector<btCollisionObject*> wokenStatics;  // static objects moved this step
  std::vector<std::pair<int, BodyState*>> writeBack;  // dynamic bodies by hierarchy depth, each step

  // Components switching on and off.
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddJoint(SpringJoint& j);
  void RemoveJoint(SpringJoint& j);

  // Brings switched components into the world (owners, compounds, joints).
  void SyncStructure();
  // Reads fields, shapes, layers and poses of everything and pushes changes to Bullet.
  void PushState();
  // The step itself, then contacts and callbacks.
  void Step(float dt);
  // Poses and speeds of dynamic bodies before the step (sweeps, impact speeds).
  void SavePoses();
  // Dynamic bodies write their poses to their transforms, parents first.
  void WritePoses();
  // Pairs in touch after the step, and those of them that began in it.
  void CollectBegunPairs();
  void SweepFastBodies();
  void CollectContacts();
  void AddCandidate(ColliderState* a, ColliderState* b, bool begins, Vec3 point, Vec3 normalOnB);
  // OnTriggerEnter / OnCollisionEnter for the pairs that began.
  void Dispatch();

  BodyState* FindOwner(const Collider& c) const;
  void Detach(ColliderState& cs);
  void Attach(ColliderState& cs);
  void BuildShape(ColliderState& cs);
  void RebuildBody(BodyState& bs);
  void ApplyBodySettings(BodyState& bs);
  // Gives Bullet the body's fields if game code changed them.
  void RefreshBody(BodyState& bs);
  // The nearest hit along a ray, see Physics::Raycast.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
               QueryTriggers triggers);
  void AddToWorld(BodyState& bs);
  void RemoveFromWorld(BodyState& bs);
  void AddToWorld(ColliderState& cs);
  void RemoveFromWorld(ColliderState& cs);
  void RebuildJoint(JointState& js);
  void DropJoint(JointState& js);
  btTransform ColliderWorldFrame(const ColliderState& cs) const;
  btTransform BodyFrame(const BodyState& bs) const;
  void Teleport(BodyState& bs, const btTransform& t);
};

PairSide SideOf(const btCollisionObject* obj);
// Whether two sides may meet at all (layers, triggers, bodies).
bool SidesMeet(const PairSide& a, const PairSide& b);
// Whether nothing can react to two sides that meet (a body's trigger over its own child bodies).
bool NothingReacts(const PairSide& a, const PairSide& b);
// The collider a contact on obj refers to (child index for compound bodies).
ColliderState* ResolveCollider(const btCollisionObject* obj, int childIndex);
// The colliders' chains (see ColliderState::chain).
void RecordChain(ColliderState& cs);
// The physics world of the scene if there is one.
PhysicsWorld::Impl* FindWorld(Scene& scene);

}  // namespace engine
