/*
 * Keeps one list of raw pointers per kind of drawable thing, filled and emptied as components are
 * switched on and off. The lists do not own what they point to, so a component has to leave before
 * it is destroyed. For lights and settings the order of arrival matters, because the front entry
 * is the one handed out.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
// A repeated Add is ignored, so a single erase is enough to take a pointer out.
template <class T>
void AddOnce(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
// Keeps the order: draw order of equal sort keys stays that of the scene.
template <class T>
void Erase(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}
}  // namespace

void RenderWorld::Add(Renderer* r) {
  // The concrete class picks the list; a renderer of neither class is ignored.
  if (auto* m = dynamic_cast<MeshRenderer*>(r)) AddOnce(meshes_, m);
  else if (auto* l = dynamic_cast<LineRenderer*>(r)) AddOnce(lines_, l);
}
void RenderWorld::Remove(Renderer* r) {
  if (auto* m = dynamic_cast<MeshRenderer*>(r)) Erase(meshes_, m);
  else if (auto* l = dynamic_cast<LineRenderer*>(r)) Erase(lines_, l);
}
void RenderWorld::Add(Camera* c) { AddOnce(cameras_, c); }
void RenderWorld::Remove(Camera* c) { Erase(cameras_, c); }
void RenderWorld::Add(Light* l) { AddOnce(lights_, l); }
void RenderWorld::Remove(Light* l) { Erase(lights_, l); }
void RenderWorld::Add(RenderSettings* s) { AddOnce(settings_, s); }
void RenderWorld::Remove(RenderSettings* s) { Erase(settings_, s); }

// The strict comparison leaves cameras of equal depth in list order: depths 2, 0, 2 become 0, 2, 2
// without the two 2s changing places.
void RenderWorld::CamerasByDepth(std::vector<Camera*>& out) const {
  out.assign(cameras_.begin(), cameras_.end());
  // Insertion sort: stable, and a scene has a camera or two, so std::stable_sort's buffer is not worth it.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

void Light::OnEnable() { scene().Module<RenderWorld>().Add(this); }
void Light::OnDisable() {
  if (auto* w = scene().FindModule<RenderWorld>()) w->Remove(this);
}
void RenderSettings::OnEnable() { scene().Module<RenderWorld>().Add(this); }
void RenderSettings::OnDisable() {
  if (auto* w = scene().FindModule<RenderWorld>()) w->Remove(this);
}

}  // namespace engine
