// The broadphase's cheaper update for proxies that the pair filter refuses: Bullet's own
// broadphase, run beside it on the same moves, must end every step in the same state.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace engine::test {
namespace {

constexpr int kRefused = 7;  // user index of the objects whose pairs the filter refuses

bool Refused(const btBroadphaseProxy* p) {
  return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex() == kRefused;
}

struct RefuseMarked : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return !Refused(a) && !Refused(b);
  }
};

// A collision world of boxes, some refused, on either broadphase.
struct Boxes {
  explicit Boxes(std::unique_ptr<btDbvtBroadphase> bp) : broadphase(std::move(bp)) {
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world = std::make_unique<btCollisionWorld>(&dispatcher, broadphase.get(), &config);
  }
  ~Boxes() {
    for (auto& o : objects) world->removeCollisionObject(o.get());
  }
  void Add(btVector3 half, btVector3 at, bool refused) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setUserIndex(refused ? kRefused : 0);
    o->setUserIndex2(static_cast<int>(objects.size()));
    world->addCollisionObject(o.get());
    objects.push_back(std::move(o));
  }
  void Move(size_t i, btVector3 to) {
    objects[i]->getWorldTransform().setOrigin(to);
    world->updateSingleAabb(objects[i].get());
  }
  std::vector<std::pair<int, int>> Pairs() {
    std::vector<std::pair<int, int>> out;
    btBroadphasePairArray& a = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < a.size(); ++i)
      out.emplace_back(static_cast<btCollisionObject*>(a[i].m_pProxy0->m_clientObject)->getUserIndex2(),
                       static_cast<btCollisionObject*>(a[i].m_pProxy1->m_clientObject)->getUserIndex2());
    return out;
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  RefuseMarked filter;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

// A small generator of its own, so that both worlds get the very same moves on every platform.
struct Steps {
  uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

TEST(StepBroadphase, EndsEveryStepAsBulletsOwnDoes) {
  Boxes bullet(std::make_unique<btDbvtBroadphase>());
  auto own = std::make_unique<StepBroadphase>();
  own->refusesAll = &Refused;
  Boxes cheap(std::move(own));
  // A floor under everything, a row of resting boxes, and a crowd that moves: boxes that pair, and
  // points that are refused (a runner's holders), some of them stacked at one place.
  for (Boxes* w : {&bullet, &cheap}) {
    w->Add({20, 0.5f, 20}, {0, -0.5f, 0}, false);
    for (int i = 0; i < 12; ++i) w->Add({0.5f, 0.5f, 0.5f}, {-6.0f + i, 0.5f, 3}, false);
    for (int i = 0; i < 10; ++i) w->Add({0.3f, 0.3f, 0.3f}, {-5.0f + i, 0.5f, 0}, false);
    for (int i = 0; i < 14; ++i) w->Add({0.01f, 0.01f, 0.01f}, {0.3f * (i % 5), 0.5f, 0.5f * (i / 5)}, true);
  }
  const size_t firstMover = 13, count = bullet.objects.size();
  Steps a, b;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    for (auto [w, r] : {std::pair{&bullet, &a}, std::pair{&cheap, &b}}) {
      // Small steps within the leaves' margins, longer ones that leave them, jumps across the floor,
      // and now and then a resting box woken by a move that changes nothing; every fifth step only
      // the refused points move.
      for (size_t i = firstMover; i < count; ++i) {
        const float kind = r->Next();
        if (step % 5 == 4 && w->objects[i]->getUserIndex() != kRefused) continue;
        btVector3 p = w->objects[i]->getWorldTransform().getOrigin();
        if (kind < 0.3f) p += btVector3(0.02f * (r->Next() - 0.5f), 0, 0.02f * (r->Next() - 0.5f));
        else if (kind < 0.8f) p += btVector3(0.6f * (r->Next() - 0.5f), 0, 0.6f * (r->Next() - 0.5f));
        else if (kind < 0.9f) p = btVector3(12 * (r->Next() - 0.5f), 0.5f, 12 * (r->Next() - 0.5f));
        else continue;
        w->Move(i, p);
      }
      if (step % 7 == 0) {
        const size_t resting = 1 + static_cast<size_t>(step / 7) % 12;
        w->Move(resting, w->objects[resting]->getWorldTransform().getOrigin());
      }
    }
    // What the step's clean-up is given, then what it leaves.
    EXPECT_EQ(bullet.broadphase->m_newpairs, cheap.broadphase->m_newpairs);
    EXPECT_EQ(bullet.broadphase->m_needcleanup, cheap.broadphase->m_needcleanup);
    EXPECT_EQ(bullet.broadphase->m_updates_call, cheap.broadphase->m_updates_call);
    EXPECT_EQ(bullet.broadphase->m_updates_done, cheap.broadphase->m_updates_done);
    bullet.broadphase->calculateOverlappingPairs(&bullet.dispatcher);
    cheap.broadphase->calculateOverlappingPairs(&cheap.dispatcher);
    ASSERT_EQ(bullet.Pairs(), cheap.Pairs());
    EXPECT_EQ(bullet.broadphase->m_cid, cheap.broadphase->m_cid);
    EXPECT_EQ(bullet.broadphase->m_sets[0].m_leaves, cheap.broadphase->m_sets[0].m_leaves);
  }
  // The moves made pairs come and go, and the refused points overlapped them all along.
  EXPECT_GT(bullet.Pairs().size(), 0u);
}

}  // namespace
}  // namespace engine::test
