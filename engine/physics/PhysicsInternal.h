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
  Transform* transform = nullptr;  // the collider's own
  uint32_t id = 0;  // new for every switch-on; touching pairs are keyed by it
  size_t index = 0;
  BodyState* owner = nullptr;
  ColliderShape desc;
  Vec3 scale{1, 1, 1};                         // lossy scale the shape was built for
  std::unique_ptr<btCollisionShape> shape;     // null when the collider has nothing to build from
  std::unique_ptr<btTriangleMesh> triangles;   // static exact meshes
  std::unique_ptr<btCollisionObject> object;   // triggers and static solids have their own object
  bool inWorld = false;
  bool listedTrigger = false;  // in the world's list of triggers (see Impl::triggersInWorld)
  uint64_t boundsSetIn = 0;    // StepWorld's pass in which the push set the object's bounds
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
  Transform* transform = nullptr;  // the body's own
  size_t index = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderState*> solids;  // in compound child order
  std::vector<ColliderState*> triggers;
  std::vector<ColliderState*> shapeless;  // colliders below it with nothing to build from; still its own
  std::vector<JointState*> joints;  // joints that use this body at either end
  bool direct = false;              // the body's shape is solids[0]'s own shape
  bool inWorld = false;
  bool rebuild = true;
  uint64_t boundsSetIn = 0;  // StepWorld's pass in which the push set the body's bounds
  // Settings as they were last given to Bullet.
  bool kinematic = false, gravity = true, ccd = false;
  float mass = 1, drag = 0, angularDrag = 0.05f;
  int layer = 0;
  Vec3 lastPos{};  // transform pose after the last write-back or teleport
  Quat lastRot{};
  // Pose and velocity before the step; kept right for a body at rest too, which the step does not move.
  btTransform prePose = btTransform::getIdentity();
  btVector3 preVel{0, 0, 0};
  uint64_t savedIn = 0, movedIn = 0;  // the steps in which prePose was taken and the body was moved
  bool stirred = false;               // pose or velocity set outside a step since the last one
  bool solidless() const { return solids.empty(); }
  // Calls f on every collider attached to the body, solids first; f must not attach or detach.
  template <class F>
  void ForEachCollider(F&& f) const {
    for (ColliderState* s : solids) f(*s);
    for (ColliderState* s : triggers) f(*s);
  }
};

// What every step compares of a collider or body, kept beside the lists in their order: a step in
// which nothing moved walks these and the components' own fields, never the states.
struct ColliderWatch {
  const Collider* collider = nullptr;
  ColliderState* state = nullptr;
  const Transform* transform = nullptr;  // the collider's own
  uint64_t syncedAt = 0;  // clock when pose, hierarchy, scale and layer were last compared (Transform)
  bool mesh = false;      // a mesh collider, compared at every push
  ColliderShape desc;     // the shape as built
};

// A body's plain fields as last given to Bullet (the layer is stamped with the pose instead).
struct BodySettings {
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool kinematic = false, gravity = true, ccd = false;
  // Mass bit for bit, so that a NaN mass does not rebuild the body every step.
  bool Same(const Rigidbody& rb) const;
};

struct BodyWatch {
  const Rigidbody* rb = nullptr;
  BodyState* state = nullptr;
  const Transform* transform = nullptr;  // the body's own
  uint64_t syncedAt = 0;  // clock when its pose and layer were last compared (Transform)
  BodySettings settings;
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

// A pair of colliders that touches, or that some manifold reports without touching yet (a trigger
// whose points are all still outside). Keyed by the two colliders' ids.
struct PairState {
  uint64_t key = 0;
  uint32_t support = 0;    // manifolds that reported the pair when they were last read
  uint32_t queuedAt = 0;   // round in which it was last queued for the end check
  uint32_t sweptAt = 0;    // round in which a sweep reported it
  bool touching = false;
};

// The pairs by key: open addressing, linear probing; a key is never 0 (ids start at 1).
class PairTable {
 public:
  PairState* Find(uint64_t key);
  // The pair of this key, added untouched and unsupported when missing. Careful: any Get or Erase
  // may move the others.
  PairState& Get(uint64_t key);
  void Erase(uint64_t key);

 private:
  size_t Slot(uint64_t key) const;
  void Grow();
  std::vector<PairState> slots_;
  size_t size_ = 0;
};

// Bullet's dispatcher, keeping beside its list of manifolds (in the same order) which of them may
// have changed since the contacts were last read, and the pairs each reported then. A manifold
// changes only when the dispatcher processes its pair (one side awake), when it is made, cleared or
// released; the near callback below marks the first, the overrides the rest. The pairs of a
// released manifold are handed over in `dropped`, to lose that support at the next read.
class ContactDispatcher : public btCollisionDispatcher {
 public:
  explicit ContactDispatcher(btCollisionConfiguration* config);
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* m) override;
  void clearManifold(btPersistentManifold* m) override;
  // Bullet's own near callback; then, when a side of the pair is awake, the pair's manifolds are marked.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

  // What a manifold reported when last read (a manifold has at most four points): its pairs, and
  // which of them touched then. A pair that a manifold goes on reporting cannot have stopped touching.
  struct Reported {
    uint64_t keys[4];
    uint8_t count = 0;
    uint8_t touching = 0;  // bit k for keys[k]
    // The colliders that the last resolved point's child indices named: they stay so for the
    // manifold's life, since a body whose colliders change leaves the world and takes it along.
    const btCollisionObject* body0 = nullptr;
    int index0 = -1, index1 = -1;
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
  };
  uint32_t round = 1;                   // a manifold marked with the current round is read at its end
  std::vector<uint32_t> markedAt;       // by manifold index
  std::vector<Reported> reported;       // by manifold index
  std::vector<uint64_t> dropped;

 private:
  void Mark(const btPersistentManifold* m) { markedAt[static_cast<size_t>(m->m_index1a)] = round; }
  btManifoldArray scratch_;
  bool releasing_ = false;
};

struct BegunPair {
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

// Bullet's solver, noting the bodies it is handed: those of the islands awake in the step, the only
// dynamic bodies that the step moves.
class StepSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;
  std::vector<BodyState*> moved;  // in the order handed; sorted by the world after the step
};

// Bullet's world, whose bounds update at the start of a step leaves alone what the push set since the
// last one. The push sets the bounds of every kinematic body, trigger and static object that it
// moves; Bullet then sets them again, from the same pose and shape, for every awake object. That
// second call finds the bounds as they are and only moves the object's proxy to the front of the
// broadphase's list of the current stage; the list's order decides the order in which objects later
// move to the broadphase's resting tree, and with it the order of new pairs. So a skipped call still
// makes that move, and the broadphase ends the pass as Bullet's own would leave it.
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  // Sets an object's bounds from its pose and shape now, noting it in `setIn`.
  void SetBounds(btCollisionObject* o, uint64_t& setIn);
  uint64_t pass = 1;       // advanced by every bounds update of a step
  bool keepPushed = true;  // false: every awake object's bounds are set again, as Bullet does (tests)
  uint64_t kept = 0;       // calls left out so far
};

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  Scene& scene;
  PairConfiguration config;
  ContactDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  StepSolver solver;
  StepWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  Vec3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<BodyWatch> bodyWatch;          // by BodyState::index
  std::vector<ColliderWatch> colliderWatch;  // by ColliderState::index
  std::vector<std::unique_ptr<JointState>> joints;
  std::vector<ColliderState*> dirtyColliders;
  // The triggers' own objects in the world, in no particular order: all that a solid's sweep can report.
  std::vector<ColliderState*> triggersInWorld;
  bool sweepTriggersAlone = true;  // false: every sweep walks Bullet's world (tests)
  bool structureDirty = false;
  uint64_t pushedClock = 0;     // the transforms' clock at the last push
  uint64_t pushedSettings = 0;  // the settings' clock at the last push
  int meshColliders = 0;        // mesh colliders switched on
  uint32_t nextColliderId = 1;
  PairTable pairs;
  int touchingCount = 0;  // pairs in touch after the last step
  std::vector<uint64_t> swept;  // keys that sweeps reported in the last round
  // Scratch of every step, kept for their capacity.
  std::vector<uint64_t> queued, lastSwept;
  std::vector<BegunPair> begun;
  std::vector<ColliderState*> sweepHits;
  std::vector<Handle<Behaviour>> handlers;
  std::vector<btCollisionObject*> wokenStatics;  // static objects moved this step
  std::vector<std::pair<int, BodyState*>> writeBack;  // dynamic bodies by hierarchy depth, each step
  uint64_t steps = 0;
  std::vector<BodyState*> stirred;  // see BodyState::stirred
  std::vector<BodyState*> saved;    // bodies whose prePose the current step took
  std::vector<uint64_t> movedBits;  // scratch of SortMoved

  // Components switching on and off.
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddJoint(SpringJoint& j);
  void RemoveJoint(SpringJoint& j);

  // Brings switched components into the world (owners, compounds, joints).
  void SyncStructure();
  // Pushes what changed to Bullet, in the order of the lists: poses, hierarchy, scales and layers of
  // the objects whose transforms are stamped since, the fields of every component when any setting
  // was assigned since, mesh shapes, joints and switched components.
  void PushState();
  // moved: the transforms' clock went on since the last push; fields: the settings' clock did.
  void PushColliders(bool moved, bool fields, uint64_t now);
  void PushBodies(bool moved, bool fields, uint64_t now);
  // The step itself, then contacts and callbacks.
  void Step(float dt);
  // Poses and speeds of dynamic bodies before the step (sweeps, impact speeds): of those that the
  // last step moved and those set since; every other one rests, and its prePose is still right.
  void SavePoses();
  // After the step: the bodies it moved in list order; those saved but not moved took their rest.
  void SortMoved();
  // A body's pose or velocity was set outside the step.
  void Stir(BodyState& bs);
  // Dynamic bodies write their poses to their transforms, parents first.
  void WritePoses();
  // Pairs in touch after the step, and those of them that began in it, in the order in which their
  // first beginning points come: sweeps in body order, then manifolds in Bullet's order.
  void CollectBegunPairs();
  void SweepFastBodies();
  // Sweeps a solid's shape from one pose to another and collects the triggers that it passes and may
  // meet, as Bullet's world sweep does; see SweepFastBodies for the order.
  void SweepForTriggers(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                        btCollisionWorld::ConvexResultCallback& cb);
  void CollectContacts();
  // A point of a pair as the step reports it. True when the pair touches after it.
  bool Offer(ColliderState* a, ColliderState* b, bool begins, bool sweep, Vec3 point, Vec3 normalOnB);
  // The pair may have stopped touching: looked at once the round's points are in.
  void Queue(PairState& p);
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
