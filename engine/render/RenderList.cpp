#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Mat4 WorldMatrix(const Transform& t) {
  Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

namespace {

struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float* q = p[i * 2 + s];
        float sign = s == 0 ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c) q[c] = vp.At(3, c) + sign * vp.At(i, c);
      }
  }
  bool Sphere(Vec3 c, float r) const {
    for (const auto& q : p) {
      float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r * len) return false;
    }
    return true;
  }
};

struct Item {
  const MeshRenderer* renderer;
  Mat4 model;
  Color color;
  int queue;
  float distance;
  bool visible, casts;
};

float MaxScale(const Mat4& m) {
  float s = 0;
  for (int c = 0; c < 3; ++c)
    s = std::max(s, std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c)));
  return s;
}

InstanceData MakeInstance(const Item& it) {
  InstanceData d;
  std::copy(std::begin(it.model.m), std::end(it.model.m), d.model);
  d.color[0] = it.color.r; d.color[1] = it.color.g; d.color[2] = it.color.b; d.color[3] = it.color.a;
  d.params[0] = it.renderer->receiveShadows ? 1.0f : 0.0f;
  d.params[1] = d.params[2] = d.params[3] = 0;
  return d;
}

// Appends the items as instances, starting a new batch whenever mesh or queue changes.
void Emit(const std::vector<const Item*>& items, RenderList& out, std::vector<DrawBatch>& batches) {
  for (const Item* it : items) {
    const auto& mesh = static_cast<const MeshRenderer*>(it->renderer)->mesh;
    if (batches.empty() || batches.back().mesh != mesh || batches.back().renderQueue != it->queue) {
      batches.push_back({mesh, static_cast<int>(out.instances.size()), 0, it->queue});
    }
    out.instances.push_back(MakeInstance(*it));
    ++batches.back().instanceCount;
  }
}

void Quad(std::vector<SpriteVertex>& v, Vec3 a0, Vec3 a1, Vec3 b1, Vec3 b0, Color ca, Color cb, bool round) {
  // a0/a1: the two corners at the start, b0/b1 at the end.
  auto V = [](Vec3 p, Color c, float u, float w) {
    return SpriteVertex{{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}, {u, w}};
  };
  float ua = round ? -1.0f : 0.0f, ub = round ? 1.0f : 0.0f;
  SpriteVertex q[4] = {V(a0, ca, ua, -1), V(a1, ca, ua, 1), V(b1, cb, ub, 1), V(b0, cb, ub, -1)};
  for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(q[i]);
}

}  // namespace

void RenderList::Clear() {
  instances.clear();
  opaque.clear();
  transparent.clear();
  shadowCasters.clear();
  sprites.clear();
  shadow = {};
}

void RenderList::Build(const Scene& scene, const RenderWorld& world, const Camera& camera, float aspect,
                       int shadowMapSize) {
  Clear();
  const Transform& ct = camera.transform();
  cameraPosition = ct.position();
  Vec3 fwd = ct.forward();
  view = camera.viewMatrix();
  projection = camera.projectionMatrix(aspect);
  viewProjection = projection * view;
  Frustum frustum(viewProjection);

  // The shadow box: a square in the light's view around the part of the course
  // in front of the camera, snapped to whole texels so that shadows do not crawl
  // as the camera moves.
  const Light* light = world.light();
  if (light && light->shadows && light->intensity > 0) {
    float radius = light->shadowDistance * 0.6f;
    Vec3 centre = cameraPosition + fwd * (light->shadowDistance * 0.45f);
    Mat4 lv = Mat4::View({0, 0, 0}, light->transform().rotation());
    Vec3 lc = lv.MultiplyPoint(centre);
    float texel = 2 * radius / static_cast<float>(std::max(shadowMapSize, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const float casterMargin = 60;  // casters behind the box (towards the light) still throw shadows into it
    Mat4 lp = Mat4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - radius - casterMargin,
                          -lc.z + radius);
    shadow.enabled = true;
    shadow.viewProjection = lp * lv;
  }
  Frustum shadowFrustum(shadow.viewProjection);

  uint32_t mask = camera.cullingMask;
  std::vector<Item> items;
  items.reserve(world.meshes().size());
  std::vector<const Item*> op, tr, sc;
  for (const MeshRenderer* r : world.meshes()) {
    if (!r->mesh || r->mesh->indices.empty()) continue;
    if (!(mask & (1u << r->gameObject().layer()))) continue;
    const Material& mat = r->drawnMaterial();
    if (mat.color.a <= 0 && !r->castShadows) continue;
    Mat4 m = WorldMatrix(r->transform());
    Vec3 c = m.MultiplyPoint(r->mesh->boundsCenter);
    float rad = r->mesh->boundsRadius * MaxScale(m);
    const float nearest = (c - cameraPosition).Magnitude() - rad;
    if (r->hideNearCamera > 0 && nearest < r->hideNearCamera) continue;
    bool visible = mat.color.a > 0 && frustum.Sphere(c, rad);
    bool casts = shadow.enabled && r->castShadows && mat.color.a > 0 && shadowFrustum.Sphere(c, rad);
    if (!visible && !casts) continue;
    Color color = mat.color;
    if (r->fadeNearCamera > 0) {
      const float half = 0.5f * r->fadeNearCamera;
      color.a *= std::clamp((nearest - half) / half, 0.15f, 1.0f);
    }
    items.push_back({r, m, color, mat.renderQueue, Dot(c - cameraPosition, fwd), visible, casts});
  }
  // Pointers are taken once the vector is complete.
  for (const Item& it : items) {
    if (it.visible) (it.renderer->drawnMaterial().transparent() || it.color.a < 1 ? tr : op).push_back(&it);
    if (it.casts) sc.push_back(&it);
  }
  // Within a batch, near before far: the rasteriser then skips shading the hidden parts of
  // what comes later. Batches (queue, then mesh) are the same either way.
  auto byQueueMesh = [](const Item* a, const Item* b) {
    if (a->queue != b->queue) return a->queue < b->queue;
    if (a->renderer->mesh != b->renderer->mesh) return a->renderer->mesh.get() < b->renderer->mesh.get();
    return a->distance < b->distance;
  };
  std::stable_sort(op.begin(), op.end(), byQueueMesh);
  std::stable_sort(tr.begin(), tr.end(), [](const Item* a, const Item* b) {
    if (a->queue != b->queue) return a->queue < b->queue;
    return a->distance > b->distance;  // far first, so nearer surfaces blend over them
  });
  std::stable_sort(sc.begin(), sc.end(), [](const Item* a, const Item* b) {
    return a->renderer->mesh.get() < b->renderer->mesh.get();
  });
  Emit(op, *this, opaque);
  Emit(tr, *this, transparent);
  // Casters are depth only, so queue does not split their batches.
  for (const Item* it : sc) {
    const auto& mesh = it->renderer->mesh;
    if (shadowCasters.empty() || shadowCasters.back().mesh != mesh)
      shadowCasters.push_back({mesh, static_cast<int>(instances.size()), 0, 0});
    instances.push_back(MakeInstance(*it));
    ++shadowCasters.back().instanceCount;
  }

  // Lines: a ribbon across the line, turned to face the camera.
  for (const LineRenderer* l : world.lines()) {
    if (!(mask & (1u << l->gameObject().layer()))) continue;
    Vec3 a, b;
    l->WorldPoints(a, b);
    Vec3 dir = b - a;
    if (dir.SqrMagnitude() < 1e-12f) continue;
    Vec3 toCam = cameraPosition - (a + b) * 0.5f;
    if (camera.orthographic) toCam = -fwd;
    Vec3 side = Cross(dir, toCam).Normalized();
    if (side.SqrMagnitude() == 0) continue;
    Color tint = l->drawnMaterial().color;
    Color ca = l->startColor * tint, cb = l->endColor * tint;
    Vec3 sa = side * (l->startWidth * 0.5f), sb = side * (l->endWidth * 0.5f);
    Quad(sprites, a - sa, a + sa, b + sb, b - sb, ca, cb, false);
  }
  // Particles: squares in the camera's plane, drawn round by the shader. The
  // particle module knows the live systems, so the tree is never searched.
  Vec3 right = ct.right(), up = ct.up();
  if (const auto* pm = scene.FindModule<ParticleModule>()) {
    pm->ForEach([&](const ParticleSystem& ps) {
      if (!(mask & (1u << ps.gameObject().layer()))) return;
      for (const Particle& v : ps.particles()) {
        float h = v.size * 0.5f;
        if (h <= 0 || v.color.a <= 0 || !frustum.Sphere(v.position, h)) continue;
        Vec3 r = right * h, u = up * h;
        Quad(sprites, v.position - r - u, v.position - r + u, v.position + r + u, v.position + r - u, v.color,
             v.color, true);
      }
    });
  }
}

}  // namespace engine
