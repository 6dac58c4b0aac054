#pragma once
// A running scene with helpers to build bodies and colliders in a line or two.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace engine::test {

// Writes down every contact message its object receives; optional hooks act on them.
struct Recorder : BehaviourT<Recorder> {
  std::vector<std::string> triggers;    // names of the other colliders' objects
  std::vector<Collision> collisions;
  std::function<void(Recorder&, Collider&)> onTrigger;
  std::function<void(Recorder&, const Collision&)> onCollision;
  void OnTriggerEnter(Collider& other) override {
    triggers.push_back(other.gameObject().name);
    if (onTrigger) onTrigger(*this, other);
  }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    if (onCollision) onCollision(*this, c);
  }
};

class PhysicsTest : public ::testing::Test {
 public:  // table cases build through the fixture too
  void SetUp() override {
    Layers::Reset();
    auto s = std::make_unique<Scene>("Physics");
    scene = s.get();
    SceneManager::SetActiveScene(std::move(s));
    FrameLoop::Reset();
  }
  void TearDown() override {
    SceneManager::Shutdown();
    Layers::Reset();
  }

  GameObject* Object(const std::string& name, Vec3 pos) {
    GameObject* go = scene->CreateGameObject(name);
    go->transform().SetPosition(pos);
    return go;
  }
  // A body without gravity unless asked, so that a test's motion is its own.
  Rigidbody* Body(GameObject* go, bool kinematic = false, bool gravity = false) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetKinematic(kinematic);
    rb->SetUseGravity(gravity);
    return rb;
  }
  BoxCollider* Box(GameObject* go, Vec3 size = {1, 1, 1}, bool trigger = false) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  SphereCollider* Ball(GameObject* go, float radius = 0.5f, bool trigger = false) {
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::Frame(Time::fixedDeltaTime);
  }
  PhysicsWorld& world() { return scene->Module<PhysicsWorld>(); }

  Scene* scene = nullptr;
};

}  // namespace engine::test
