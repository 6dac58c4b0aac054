#include "engine/core/GameObject.h"

#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {
  transform_ = new Transform();
  transform_->gameObject_ = this;
  components_.emplace_back(transform_);
}

GameObject::~GameObject() {
  // Components go in reverse order of adding, the transform last.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Diagnose(DiagLevel::Warning, ObjectPath(*this),
             "layer " + std::to_string(layer) + " is outside 0..31; kept " + std::to_string(layer_));
    return;
  }
  // Physics reads the layer where it reads the pose: the transform's stamp tells it to look again.
  if (layer != layer_) transform_->Touch();
  layer_ = layer;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->Attach(*this, *raw);
  return raw;
}

void GameObject::RefreshActive() {
  Transform* p = transform_->parent();
  bool now = activeSelf_ && !IsDestroyed() && (!p || p->gameObject().activeInHierarchy_);
  // Children follow this object only, so an unchanged object has unchanged children.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) {
    scene_->WakeTree(*this);  // walks the children itself
    return;
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    c->UpdateEffectiveState();
    // An OnDisable that switched the object back on has already brought the
    // rest of the tree up to date; going on would stop the routines of a live object.
    if (activeInHierarchy_) return;
    // Routines end with their object's activity.
    if (auto* b = dynamic_cast<Behaviour*>(c)) scene_->StopRoutines(b, 0);
  }
  for (size_t i = 0; i < transform_->children_.size(); ++i) transform_->children_[i]->gameObject().RefreshActive();
}

}  // namespace engine
