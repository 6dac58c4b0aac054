#include "engine/core/Scene.h"

#include <algorithm>
#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/core/Time.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  tearingDown_ = true;
  for (auto& r : routines_)
    if (r.h) r.h.destroy();
  routines_.clear();
  // Every component is switched off and told of its destruction before any memory goes.
  // OnDisable and OnDestroy may still create objects (an effect on death): those are
  // born destroyed (see CreateGameObject), and the loops go by index because they grow.
  for (auto& go : objects_) {
    go->MarkDestroyed();
    for (auto& c : go->components_) c->MarkDestroyed();
  }
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& go = *objects_[i];
    go.activeInHierarchy_ = false;
    for (size_t j = 0; j < go.components_.size(); ++j) go.components_[j]->UpdateEffectiveState();
  }
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t j = 0; j < objects_[i]->components_.size(); ++j) {
      Component* c = objects_[i]->components_[j].get();
      if (!c->destroyCalled_) {
        c->destroyCalled_ = true;
        c->OnDestroy();
      }
    }
  roots_.clear();
  behaviours_.clear();
  unstarted_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  fixedUpdaters_.clear();
  objects_.clear();
  modules_.clear();
}

GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, name));
  GameObject* go = objects_.back().get();
  go->sequence_ = nextSequence_++;
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  } else {
    roots_.push_back(go);
  }
  // Memory of a destroyed tree goes at the end of the frame: a live object
  // under it would be left with a dangling parent.
  if (tearingDown_ || (parent && parent->gameObject().IsDestroyed())) {
    go->MarkDestroyed();
    go->activeInHierarchy_ = false;
    ListForRemoval(*go);
    pendingRemoval_ = true;
  }
  return go;
}

void Scene::AddModule(std::unique_ptr<SceneModule> m) {
  modules_.push_back(std::move(m));
  std::stable_sort(modules_.begin(), modules_.end(),
                   [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

void Scene::Attach(GameObject& go, Component& c) {
  c.gameObject_ = &go;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    behaviours_.push_back(b);
    unstarted_.push_back(b);
    const uint8_t steps = b->OwnSteps();
    if (steps & kUpdateStep) updaters_.push_back(b);
    if (steps & kLateUpdateStep) lateUpdaters_.push_back(b);
    if (steps & kFixedUpdateStep) fixedUpdaters_.push_back(b);
  }
  c.OnAttach();
  // A component added to a destroyed object goes with it; left alive, the frame
  // steps would call it after its object's memory is gone.
  if (go.IsDestroyed()) {
    c.MarkDestroyed();
    ListForRemoval(go);
    pendingRemoval_ = true;
    return;
  }
  if (awake_ && wakeSuppressed_ == 0 && go.activeInHierarchy_ && !c.awakened_) {
    c.awakened_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->Awake();
    c.UpdateEffectiveState();
  }
}

void Scene::WakeTree(GameObject& go) {
  if (!go.activeInHierarchy_) return;
  // Before Awaken (or while a copy is built) nothing wakes, but the children's
  // flags still follow, so that activeInHierarchy reads true at once.
  if (awake_ && wakeSuppressed_ == 0) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
      Component* c = go.components_[i].get();
      if (!c->awakened_) {
        c->awakened_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->Awake();
      }
      c->UpdateEffectiveState();
      // An Awake or OnEnable that deactivated or destroyed the object has dealt
      // with the tree; the rest wake when it is next active.
      if (!go.activeInHierarchy_) return;
    }
  }
  auto& kids = go.transform_->children_;
  for (size_t i = 0; i < kids.size(); ++i) {
    GameObject& child = kids[i]->gameObject();
    bool now = child.activeSelf_ && !child.IsDestroyed() && go.activeInHierarchy_;
    child.activeInHierarchy_ = now;
    if (now) WakeTree(child);
  }
}

void Scene::Awaken() {
  if (awake_) return;
  awake_ = true;
  for (size_t i = 0; i < roots_.size(); ++i) WakeTree(*roots_[i]);
}

GameObject* Scene::CloneTree(const GameObject& src, Transform* parent, CloneMap& map) {
  // Take the children before the copy is made: when the copy goes under the
  // source itself it joins that list, and would be copied again without end.
  const std::vector<Transform*> sourceChildren = src.transform_->children_;
  GameObject* go = CreateGameObject(src.name, parent);
  go->tag = src.tag;
  go->layer_ = src.layer_;
  go->activeSelf_ = src.activeSelf_;
  go->activeInHierarchy_ = src.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  Transform& t = *go->transform_;
  const Transform& st = *src.transform_;
  t.localPosition_ = st.localPosition_;
  t.localRotation_ = st.localRotation_;
  t.localScale_ = st.localScale_;
  t.Touch();  // the pose was written past the setters
  map.Add(&src, go);
  map.Add(&st, &t);
  for (size_t i = 1; i < src.components_.size(); ++i) {
    const Component* c = src.components_[i].get();
    if (c->IsDestroyed()) continue;
    Component* copy = go->AddComponent(c->Clone());
    map.Add(c, copy);
  }
  for (Transform* child : sourceChildren)
    if (!child->gameObject().IsDestroyed()) CloneTree(child->gameObject(), &t, map);
  return go;
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
  return CopyTree(original, parent, nullptr, nullptr);
}

GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  return CopyTree(original, parent, &position, &rotation);
}

GameObject* Scene::CopyTree(const GameObject& original, Transform* parent, const Vec3* position,
                            const Quat* rotation) {
  CloneMap map;
  ++wakeSuppressed_;
  GameObject* root = CloneTree(original, parent, map);
  if (position) root->transform_->SetPositionAndRotation(*position, *rotation);
  // References inside the copied tree point at the copies; the rest stay.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    for (size_t i = 1; i < g->components_.size(); ++i) g->components_[i]->RemapReferences(map);
    for (Transform* c : g->transform_->children_) stack.push_back(&c->gameObject());
  }
  --wakeSuppressed_;
  WakeTree(*root);
  return root;
}

void Scene::Destroy(Object* obj, float delay) {
  if (!obj || obj->IsDestroyed()) return;
  if (delay > 0.0f) {
    delayed_.push_back({Handle<Object>(obj), Time::time + static_cast<double>(delay)});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyTree(*go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) {
      Diagnose(DiagLevel::Warning, ObjectPath(c->gameObject()), "a transform cannot be destroyed on its own");
      return;
    }
    DestroyComponentNow(*c);
  }
  pendingRemoval_ = true;
}

void Scene::DestroyTree(GameObject& go) {
  if (go.IsDestroyed()) return;
  go.MarkDestroyed();
  go.activeInHierarchy_ = false;
  ListForRemoval(go);
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    c->MarkDestroyed();
    c->UpdateEffectiveState();
    if (auto* b = dynamic_cast<Behaviour*>(c)) StopRoutines(b, 0);
  }
  for (size_t i = 0; i < go.transform_->children_.size(); ++i) DestroyTree(go.transform_->children_[i]->gameObject());
}

void Scene::DestroyComponentNow(Component& c) {
  c.MarkDestroyed();
  ListForRemoval(c.gameObject());
  c.UpdateEffectiveState();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) StopRoutines(b, 0);
}

void Scene::ListForRemoval(GameObject& go) {
  if (go.removalListed_) return;
  go.removalListed_ = true;
  removals_.push_back(&go);
}

void Scene::RemoveRoot(GameObject* go) { roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end()); }

GameObject* Scene::FindWithTag(const std::string& tag) const {
  for (auto& go : objects_)
    if (go->activeInHierarchy_ && go->tag == tag) return go.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy_) continue;
    if (g->tag == tag) out.push_back(g);
    auto& kids = g->transform_->children_;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return out;
}

GameObject* Scene::FindByPath(const std::string& path) const {
  size_t start = 0;
  const std::vector<Transform*>* level = nullptr;
  GameObject* cur = nullptr;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    GameObject* next = nullptr;
    if (!level) {
      for (GameObject* r : roots_)
        if (r->name == part && !r->IsDestroyed()) { next = r; break; }
    } else {
      for (Transform* t : *level)
        if (t->gameObject().name == part && !t->gameObject().IsDestroyed()) { next = &t->gameObject(); break; }
    }
    if (!next) return nullptr;
    cur = next;
    level = &cur->transform_->children_;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cur;
}

// ---- frame steps

void Scene::RunFixedStep(float dt) {
  size_t n = fixedUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = fixedUpdaters_[i];
    if (b->started_ && b->IsActiveAndEnabled()) b->FixedUpdate();
  }
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->FixedStep(*this, dt);
}

void Scene::RunStartAndUpdate(float dt) {
  // Behaviours that a Start attaches join the list's end and start in the same pass.
  bool anyStarted = false;
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Behaviour* b = unstarted_[i];
    if (!b->started_ && b->IsActiveAndEnabled()) {
      b->started_ = true;
      anyStarted = true;
      b->Start();
    }
  }
  if (anyStarted) std::erase_if(unstarted_, [](const Behaviour* b) { return b->started_; });
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->PreUpdate(*this);
  size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updaters_[i];
    if (b->started_ && b->IsActiveAndEnabled()) b->Update();
  }
  ResumeRoutines();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->PostUpdate(*this, dt);
}

void Scene::RunLateUpdate(float dt) {
  size_t n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = lateUpdaters_[i];
    if (b->started_ && b->IsActiveAndEnabled()) b->LateUpdate();
  }
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->PostLate(*this, dt);
}

void Scene::EndFrame() {
  if (!delayed_.empty()) {
    // Take the due entries out first: a destruction may ask for more delays.
    std::vector<DelayedDestroy> due;
    auto split = std::stable_partition(delayed_.begin(), delayed_.end(),
                                       [](const DelayedDestroy& d) { return d.at > Time::time + Time::kEpsilon; });
    due.assign(split, delayed_.end());
    delayed_.erase(split, delayed_.end());
    for (auto& d : due)
      if (Object* o = d.target.Get()) Destroy(o);
  }
  // OnDestroy may destroy more; a few rounds settle any chain. Only the listed objects are looked
  // at, in the order of the scene's list, as a walk over every object would meet them.
  const auto inSceneOrder = [](const GameObject* a, const GameObject* b) { return a->sequence_ < b->sequence_; };
  for (int round = 0; pendingRemoval_ && round < 16; ++round) {
    pendingRemoval_ = false;
    std::sort(removals_.begin(), removals_.end(), inSceneOrder);
    std::vector<Component*> dying;
    for (GameObject* go : removals_)
      for (auto& c : go->components_)
        if (c->IsDestroyed()) dying.push_back(c.get());
    for (Component* c : dying)
      if (!c->destroyCalled_) {
        c->destroyCalled_ = true;
        c->OnDestroy();
      }
    if (pendingRemoval_) continue;  // settle new destructions before freeing anything
    // Unlink destroyed objects from living parents and from the roots.
    bool objectsGo = false, behavioursGo = false;
    for (GameObject* go : removals_) {
      for (auto& c : go->components_)
        if (c->IsDestroyed() && dynamic_cast<Behaviour*>(c.get())) behavioursGo = true;
      if (!go->IsDestroyed()) continue;
      objectsGo = true;
      Transform* p = go->transform_->parent_;
      if (p && !p->gameObject().IsDestroyed()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), go->transform_), sib.end());
      } else if (!p) {
        RemoveRoot(go);
      }
    }
    if (behavioursGo) {
      const auto gone = [](const Behaviour* b) { return b->IsDestroyed(); };
      std::erase_if(behaviours_, gone);
      std::erase_if(unstarted_, gone);
      std::erase_if(updaters_, gone);
      std::erase_if(lateUpdaters_, gone);
      std::erase_if(fixedUpdaters_, gone);
    }
    for (GameObject* go : removals_) {
      go->removalListed_ = false;
      if (go->IsDestroyed()) continue;
      auto& cs = go->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->IsDestroyed(); }), cs.end());
    }
    removals_.clear();
    if (objectsGo)
      objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return g->IsDestroyed(); }),
                     objects_.end());
  }
}

// ---- routines

RoutineId Scene::StartRoutine(Behaviour& owner, Routine r) {
  Routine::HandleType h = r.Release();
  if (!h) return 0;
  if (!owner.gameObject().activeInHierarchy() || owner.IsDestroyed()) {
    h.destroy();
    return 0;
  }
  RoutineId id = nextRoutineId_++;
  // Listed before its first run, so that a stop, deactivation or destruction
  // during that run ends it. Entries are only erased in ResumeRoutines, which
  // cannot run meanwhile, so the index holds.
  const size_t index = routines_.size();
  routines_.push_back({Handle<Behaviour>(&owner), &owner, h, id});
  // Run to the first wait now, as a caller expects.
  h.resume();
  RoutineEntry& entry = routines_[index];
  if (h.done() || entry.stopped) {
    h.destroy();
    entry.h = {};
    entry.stopped = true;
  }
  return id;
}

void Scene::StopRoutines(const Behaviour* owner, RoutineId id) {
  for (auto& r : routines_)
    if (r.h && r.ownerPtr == owner && (id == 0 || r.id == id)) r.stopped = true;
}

void Scene::ResumeRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].stopped || !routines_[i].owner) continue;
    Routine::HandleType h = routines_[i].h;
    auto& p = h.promise();
    if (p.frameWaited >= Time::frameCount) continue;
    if (!p.waitFrame && Time::time + Time::kEpsilon < p.resumeAt) continue;
    h.resume();
    if (h.done()) routines_[i].stopped = true;
  }
  // Stopped routines are freed here, never while one of them is running.
  for (auto& r : routines_)
    if ((r.stopped || !r.owner) && r.h) {
      r.h.destroy();
      r.h = {};
    }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.h; }),
                  routines_.end());
}

}  // namespace engine
